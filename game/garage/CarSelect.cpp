/*
 * Lets the player browse cars, buy them with coins and pick an owned one, through three separate
 * controls: the centre selector CarSelectV3, the cards of CarSelectItemV2 and the single
 * CarPurchaseButton. Each asks DB::IsPurchaseCar what to show. A purchase checks the coins again
 * on confirmation, spends them, records the car in DB and then updates the view. The selector and
 * the button also follow SceneCarLoader::Event_OnReadyCar, so their panels match the car that has
 * just loaded. The selector confirms on its own panel, while the other two ask through Dialog and
 * wait for MessageConfirm::confirmResult.
 */
#include "game/garage/CarSelect.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/ui/Localization.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"
#include "game/data/CarPriceData.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/data/Sfx.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/CoinLabel.h"
#include "game/garage/Dialog.h"
#include "game/garage/MainGUI.h"
#include "game/garage/MoneyManager.h"
#include "game/online/VardoServices.h"
#include "game/vehicle/PhysicsProfile.h"

using namespace engine;

namespace {

void Show(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

// The money manager's count comes first; the stored coins serve only when there is no manager.
int Coins() {
    return MoneyManager::Instance ? MoneyManager::Instance->GetMoney() : DB::Get_Coin().Coin;
}

bool CoinsCover(int price) {
    return MoneyManager::Instance ? MoneyManager::Instance->IsPurchase(price) : Coins() >= price;
}

void Spend(int price) {
    if (MoneyManager::Instance) MoneyManager::Instance->SpendMoney(price);
}

void LoadCar(const std::string& name) {
    if (SceneCarLoader::Instance) SceneCarLoader::Instance->LoadCar(name);
}

void SaveSelection() {
    if (SceneCarLoader::Instance) SceneCarLoader::Instance->SaveSelectionCar();
}

}  // namespace

std::string PriceText(int price) { return NumberFormat::Format(price, "###,###"); }

void ReportCarPurchase(const std::string& carName) {
    if (!VardoServices::Srv) return;
    // A failed report is logged and goes no further. CarSelectItemV2 reports before it spends, so
    // an exception let through here would stop the purchase itself.
    try {
        VardoServices::Srv->SendReportData("BUYCAR", carName);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("BUYCAR report not sent: ") + e.what());
    }
}

// ---------------------------------------------------------------- the centre selector

void CarSelectV3::Start() {
    ready_ = SceneCarLoader::Event_OnReadyCar.Subscribe([this](GameObject* car) { OnReadyCar(car); });
}

void CarSelectV3::OnReadyCar(GameObject* car) {
    CurrentCar = car;
    // The index is looked up from the loaded car only while it is unset; after that Step and
    // ClickCar move it.
    if (CIndex == -1 && car) CIndex = GetSelectCarIndex(car->name);
    clickEn = true;
    InitGUI();
}

// Gives the first match, or -1 for a name that is not in the list.
int CarSelectV3::GetSelectCarIndex(const std::string& cname) const {
    for (std::size_t i = 0; i < CarList.size(); ++i)
        if (CarList[i].CarName == cname) return int(i);
    return -1;
}

int CarSelectV3::GetCurrentPrice() const {
    return CIndex >= 0 && CIndex < int(CarList.size()) ? CarList[std::size_t(CIndex)].Price : 0;
}

std::string CarSelectV3::GetCarName() const {
    return CIndex >= 0 && CIndex < int(CarList.size()) ? CarList[std::size_t(CIndex)].CarName : "";
}

void CarSelectV3::InitGUI() {
    if (nameLB) {
        std::string shown = CurrentCar ? CurrentCar->name : "";
        // A car without an entry in displayNames shows its object name.
        for (const auto& [car, title] : displayNames)
            if (car == shown) shown = title;
        nameLB->SetText(shown);
    }
    CheckView();
}

// An owned car is saved as the selection as soon as it is shown. For one not owned, only the price
// and the buy panel appear and the saved selection stays.
void CarSelectV3::ShowOwned(bool owned, int price) {
    Show(BottomGuiPanel.get(), owned);
    Show(BuyButtonPanel.get(), !owned);
    if (owned) {
        Show(PConfirmPanel.get(), false);
        SaveSelection();
    } else if (prcLB) {
        prcLB->SetText(PriceText(price));
    }
}

void CarSelectV3::CheckView() {
    if (!CurrentCar) return;
    ShowOwned(DB::IsPurchaseCar(CurrentCar->name), GetCurrentPrice());
}

void CarSelectV3::Step(int by) {
    // One step at a time: the flag cleared below is set again by OnReadyCar, so clicks made while
    // a car loads are ignored.
    if (!clickEn || CarList.empty()) return;
    const int n = int(CarList.size());
    // In C++ the remainder of a negative number is negative, hence the added n. With 5 cars,
    // stepping back from 0 gives (-1 + 5) % 5 = 4, and stepping on from 4 gives 0.
    CIndex = ((CIndex + by) % n + n) % n;
    // A purchase question about the previous car goes with it.
    Show(PConfirmPanel.get(), false);
    LoadCar(CarList[std::size_t(CIndex)].CarName);
    clickEn = false;
}

void CarSelectV3::ClickNext() { Step(1); }
void CarSelectV3::ClickBack() { Step(-1); }

void CarSelectV3::ClickCar(CarItemV4* citem) {
    if (!citem) return;
    // The card is remembered so that PurchaseConfirm can change its label after a purchase.
    SelectCarItemV4 = citem;
    CIndex = GetSelectCarIndex(citem->CarName);
    Show(PConfirmPanel.get(), false);
    // The panels are set from the card's own name and price, without waiting for the car;
    // CheckView sets them again once it is ready.
    ShowOwned(DB::IsPurchaseCar(citem->CarName), citem->PriceSTR);
    LoadCar(citem->CarName);
}

// No coins move here. It only swaps the buy panel for the question, or blinks the shop when the
// coins don't reach.
void CarSelectV3::ClickBuyNow() {
    if (CoinsCover(GetCurrentPrice())) {
        Show(BuyButtonPanel.get(), false);
        Show(PConfirmPanel.get(), true);
    } else {
        StartShopBlink();
    }
}

void CarSelectV3::StartShopBlink() {
    // Drops the steps still pending from an earlier click, so two runs can't mix. The calls below
    // make three flashes over five steps and end with the off colour.
    CancelInvoke();
    BlinkOn();
    Invoke("BlinkOff", kBlinkStep, &CarSelectV3::BlinkOff);
    Invoke("BlinkOn", 2 * kBlinkStep, &CarSelectV3::BlinkOn);
    Invoke("BlinkOff", 3 * kBlinkStep, &CarSelectV3::BlinkOff);
    Invoke("BlinkOn", 4 * kBlinkStep, &CarSelectV3::BlinkOn);
    Invoke("BlinkOff", 5 * kBlinkStep, &CarSelectV3::BlinkOff);
}

void CarSelectV3::BlinkOn() {
    if (shopBlink) shopBlink->color = Color(shopBlinkOn);
}

void CarSelectV3::BlinkOff() {
    if (shopBlink) shopBlink->color = Color(shopBlinkOff);
}

void CarSelectV3::PurchaseConfirm() {
    const int price = GetCurrentPrice();
    // The coins are checked again, since they may have changed after the question was opened.
    if (!CoinsCover(price)) {
        Show(BuyButtonPanel.get(), true);
        Show(PConfirmPanel.get(), false);
        return;
    }
    Spend(price);
    DB::AddPurchaseCarList(GetCarName());
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    Show(PConfirmPanel.get(), false);
    // CheckView reads ownership from DB, so it has to follow AddPurchaseCarList or the buy panel
    // would come back.
    CheckView();
    ReportCarPurchase(GetCarName());
    // The remembered card may belong to another car, because Step moves the index without clearing
    // it; only a card with the bought car's name is relabelled.
    if (SelectCarItemV4 && SelectCarItemV4->CarName == GetCarName()) SelectCarItemV4->OnPurchaseCar();
}

void CarSelectV3::PurchaseCancel() {
    Show(BuyButtonPanel.get(), true);
    Show(PConfirmPanel.get(), false);
}

void BuyBtnPanel::Awake() {
    if (!widget) widget = GetComponent<UIWidget>();
}

void BuyBtnPanel::OnClick() {
    if (widget) widget->SetAlpha(128.0f / 255.0f);
    // The purchase step waits for kPressDelay so the dimmed button can be seen; ClickInvoke
    // restores it and passes the click on.
    Invoke("ClickInvoke", kPressDelay, &BuyBtnPanel::ClickInvoke);
}

void BuyBtnPanel::ClickInvoke() {
    if (widget) widget->SetAlpha(1);
    if (_CarSelectV3) _CarSelectV3->ClickBuyNow();
}

void CarItemV4::Start() {
    // A TimeFree card keeps the label it already has, even when the car is owned.
    if (TimeFree || !PriceLB) return;
    if (DB::IsPurchaseCar(CarName)) {
        OnPurchaseCar();
    } else {
        PriceLB->SetText(PriceText(PriceSTR));
        PriceLB->color = Color(PaidColor);
    }
}

void CarItemV4::OnClick() {
    if (_CsV3) _CsV3->ClickCar(this);
}

void CarItemV4::OnPurchaseCar() {
    if (!PriceLB) return;
    PriceLB->SetText(Localization::Get("SELECT"));
    PriceLB->color = Color(FreeColor);
}

// ---------------------------------------------------------------- the car cards

void CarSelectItemV2::OnEnable() {
    // ValidConfirm::VALID is shared by the cards and is false while a question is open. Setting it
    // here frees them if an earlier question never got an answer.
    ValidConfirm::VALID = true;
    InitStartState();
}

void CarSelectItemV2::Init() {
    if (PriceLB) {
        if (IsFree) {
            PriceLB->SetText(Localization::Get("FREE"));
            PriceLB->color = Color(0.3f, 0.95f, 0.3f, 1);
            DB::AddPurchaseCarList(CarName);
        } else {
            PriceLB->SetText(PriceText(CarPrice));
        }
    }
    if (LevelLB) LevelLB->SetText(std::to_string(LevelLimit));
    if (CarInfoLB) CarInfoLB->SetText(CarInfo);
    if (CarBonusLB) CarBonusLB->SetText(CarBonus != 0 ? "+" + std::to_string(CarBonus) + " Bonus" : "");
    if (CarSprite) {
        CarSprite->spriteName = CarName;
        CarSprite->color = spriteColor;
    }
}

void CarSelectItemV2::InitStartState() {
    // Init comes first because it can record a free car as purchased, and the ownership read below
    // has to see that.
    Init();
    if (LevelView) LevelViewColor = LevelView->color;
    const Data::MyLevel level = DB::GetLevel();
    const bool owned = DB::IsPurchaseCar(CarName);
    // Ownership outranks the level, so exactly one of the three states holds. At level 3 with a
    // limit of 5, a car not owned is locked, while an owned one can still be selected.
    const bool locked = !owned && level.CurrentLevel < LevelLimit;
    if (PriceLB) PriceLB->gameObject()->SetActive(!owned);
    Show(SelectBtn.get(), owned);
    Show(LockedBtn.get(), locked);
    Show(BuyNowBtn.get(), !owned && !locked);
    // The alpha is set outright in both cases, so repeated calls don't fade the view further.
    LevelViewColor.a = locked ? kLockedAlpha : 1;
    if (LevelView) LevelView->color = LevelViewColor;
}

void CarSelectItemV2::OnClick() {
    if (!ValidConfirm::VALID) return;
    // What a click does follows from the button InitStartState left active: select, nothing when
    // locked, or buy.
    if (SelectBtn && SelectBtn->activeSelf()) {
        LoadCar(CarName);
        if (MainGUI::Instance) MainGUI::Instance->Close_CarSelect_OnSelection();
        return;
    }
    if ((LockedBtn && LockedBtn->activeSelf()) || !BuyNowBtn || !BuyNowBtn->activeSelf()) return;
    if (Coins() < CarPrice) {
        if (LowCoinAnimation::Instance) LowCoinAnimation::Instance->BlinkError();
        return;
    }
    if (!Dialog::Instance) return;
    ValidConfirm::VALID = false;
    // Subscribed before the dialog opens, so the answer can't arrive unheard.
    answer_ = MessageConfirm::confirmResult.Subscribe(
        [this](Vardo::PopupResult r) { MessageConfirm_confirmResult(r); });
    Dialog::Instance->ConfirmOpen("CONFIRM_PURCHASE", "CONFIRM");
}

void CarSelectItemV2::MessageConfirm_confirmResult(Vardo::PopupResult result) {
    ValidConfirm::VALID = true;
    // confirmResult is shared by whoever opens the dialog. Disconnecting on any answer keeps this
    // card from taking the reply to a later question as its own.
    answer_.Disconnect();
    if (result != Vardo::PopupResult::CONFIRM) return;
    // The coins may have gone while the question was open (a purchase is never made on credit).
    if (Coins() < CarPrice) {
        if (LowCoinAnimation::Instance) LowCoinAnimation::Instance->BlinkError();
        return;
    }
    ReportCarPurchase(CarName);
    Spend(CarPrice);
    DB::AddPurchaseCarList(CarName);
    // Reads ownership again, so it must follow AddPurchaseCarList for the select button to replace
    // the buy button.
    InitStartState();
}

// ---------------------------------------------------------------- the buy-or-play button

void CarPurchaseButton::OnEnable() {
    // Covers a car that loaded before this button was enabled; the subscription made in Start
    // covers those that load later.
    if (SceneCarLoader::Instance) OnInit(SceneCarLoader::Instance->LOADED_CAR.get());
}

void CarPurchaseButton::Start() {
    ready_ = SceneCarLoader::Event_OnReadyCar.Subscribe([this](GameObject* car) { OnInit(car); });
}

// Both handlers capture this, so they have to be disconnected before the object goes.
void CarPurchaseButton::OnDestroy() {
    ready_.Disconnect();
    answer_.Disconnect();
}

void CarPurchaseButton::OnInit(GameObject* LoadedCar) {
    SelectedCar = LoadedCar;
    // With no car, the earlier key, price and panels stay as they were.
    if (!LoadedCar) return;
    auto* key = LoadedCar->GetComponent<ItemKey>();
    auto* price = LoadedCar->GetComponent<CarPriceData>();
    CurrentCarKey = key ? key->Key : "";
    CurrentCarPrice = price ? price->CarPrice : 0;
    if (PriceLB) PriceLB->SetText(PriceText(CurrentCarPrice));
    // A snapshot from when the car was shown: it decides whether a click may ask, and the coins
    // are read afresh on confirmation.
    ValidMoney = Coins() >= CurrentCarPrice;
    IsPurchaseCar = DB::IsPurchaseCar(CurrentCarKey);
    Show(GoPlayBody.get(), IsPurchaseCar);
    Show(PurchaseBody.get(), !IsPurchaseCar);
}

void CarPurchaseButton::OnClick() {
    if (IsPurchaseCar) {
        SaveSelection();
        if (MainGUI::Instance) MainGUI::Instance->Close_CarSelect_OnSelection();
        return;
    }
    if (!ValidMoney || !Dialog::Instance) return;
    answer_ = MessageConfirm::confirmResult.Subscribe(
        [this](Vardo::PopupResult r) { MessageConfirm_confirmResult(r); });
    Dialog::Instance->ConfirmOpen("CONFIRM_PURCHASE", "CONFIRM");
}

void CarPurchaseButton::MessageConfirm_confirmResult(Vardo::PopupResult result) {
    answer_.Disconnect();
    if (result != Vardo::PopupResult::CONFIRM) return;
    if (Coins() < CurrentCarPrice) {
        if (LowCoinAnimation::Instance) LowCoinAnimation::Instance->BlinkError();
        return;
    }
    Spend(CurrentCarPrice);
    DB::AddPurchaseCarList(CurrentCarKey);
    ReportCarPurchase(CurrentCarKey);
    ChangeButtonState();
}

// Switches to the play panel directly, without another DB read, as the purchase has just been
// recorded.
void CarPurchaseButton::ChangeButtonState() {
    IsPurchaseCar = true;
    Show(PurchaseBody.get(), false);
    Show(GoPlayBody.get(), true);
}

// ---------------------------------------------------------------- the power line

std::string CarInfoView::InfoText(int profileIndex, int graphsIndex) {
    // The indices count from 0 and the text from 1: 2 and 0 give "POWER:3/5 - TORQUE:1/5".
    return "POWER:" + std::to_string(profileIndex + 1) + "/5 - TORQUE:" + std::to_string(graphsIndex + 1) + "/5";
}

void CarInfoView::Start() {
    ready_ = SceneCarLoader::Event_OnReadyCar.Subscribe([this](GameObject* car) {
        auto* profile = car ? car->GetComponent<PhysicsProfile>() : nullptr;
        // A car without a PhysicsProfile leaves the previous text in place.
        if (InfoCarMainLB && profile) InfoCarMainLB->SetText(InfoText(profile->ProfileIndex, profile->GraphsIndex));
    });
}

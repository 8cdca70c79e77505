/*
 * Lets the player try parts of one kind on the loaded car, buy them, and leave with the right one
 * fitted. selectIndex is 0 for no part and otherwise one more than the index used by the kits,
 * prices and owned lists. Stepping fits a part at once as a trial, while historyIndex remembers
 * the one to return to: the part fitted on opening, the last one bought, or -1 for none. On
 * leaving, that part is put back before the kit is saved.
 */
#include "game/garage/GUIPartSelectButton.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/data/Sfx.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/CoinLabel.h"
#include "game/garage/MoneyManager.h"
#include "game/vehicle/BodyParts.h"

using namespace engine;

// The result refers into the record passed in, so writing through it changes that record, as
// ClickPurchase relies on.
std::vector<bool>& GUIPartSelectButton::Owned(Data::PartsData& d) const {
    switch (CarPartType) {
        case Vardo::CarPart::FrontKit: return d.pFront;
        case Vardo::CarPart::BackKit: return d.pBack;
        case Vardo::CarPart::SnorkelKit: return d.pSnorkels;
        case Vardo::CarPart::LightKit: return d.pLights;
    }
    return d.pFront;
}

void GUIPartSelectButton::OnEnable() {
    BodyPartsController* kits = LoadedCarKits();
    // A car without parts of this kind shows no selector.
    const bool offered = kits && kits->Group(CarPartType);
    if (Body) Body->SetActive(offered);
    else if (!offered) gameObject()->SetActive(false);
    if (!offered) return;
    partsData = DB::Read_PurchasePartList(SceneCarLoader::GetCarKey());
    SetPartData();
}

void GUIPartSelectButton::SetPartData() {
    BodyPartsController* kits = LoadedCarKits();
    historyIndex = kits ? kits->Fitted(CarPartType) : -1;
    // Fitted gives -1 for a bare car, which becomes selection 0; fitted part 2 becomes selection
    // 3.
    selectIndex = historyIndex + 1;
    Refresh();
    CheckPurchase();
}

int GUIPartSelectButton::Price() const {
    if (!pricesOf || selectIndex < 1) return 0;
    const std::vector<int> prices = pricesOf(CarPartType);
    // Selection 3 reads prices[2]; a list too short for the selection gives 0.
    return std::size_t(selectIndex - 1) < prices.size() ? prices[std::size_t(selectIndex - 1)] : 0;
}

void GUIPartSelectButton::Refresh() {
    if (partNo) partNo->SetText(std::to_string(selectIndex));
    if (priceLB) priceLB->SetText(NumberFormat::Format(Price(), "###,###"));
}

void GUIPartSelectButton::CheckPurchase() {
    // Nothing is taken off the car here; Back does that itself when it steps down to 0.
    if (selectIndex == 0) {
        if (BuyButton) BuyButton->SetActive(false);
        return;
    }
    if (BodyPartsController* kits = LoadedCarKits()) kits->ChangePart(selectIndex - 1, CarPartType);
    const std::vector<bool>& owned = Owned(partsData);
    const std::size_t i = std::size_t(selectIndex - 1);
    // The owned list may be shorter than the number of parts; an entry past its end counts as not
    // bought.
    const bool has = i < owned.size() && owned[i];
    if (BuyButton) BuyButton->SetActive(!has);
}

void GUIPartSelectButton::Next() {
    if (selectIndex >= kParts) return;
    selectIndex += 1;
    Refresh();
    CheckPurchase();
}

void GUIPartSelectButton::Back() {
    if (selectIndex == 0) return;
    if (selectIndex == 1) {
        selectIndex = 0;
        // Stepping down to none counts as a choice, not a trial: with -1 remembered, leaving the
        // page does not bring the old part back.
        historyIndex = -1;
        if (BodyPartsController* kits = LoadedCarKits()) kits->ChangePart(-1, CarPartType);
        Refresh();
        if (BuyButton) BuyButton->SetActive(false);
        return;
    }
    selectIndex -= 1;
    Refresh();
    CheckPurchase();
}

void GUIPartSelectButton::SetSelected(int index) {
    selectIndex = index + 1;
    Refresh();
    CheckPurchase();
}

void GUIPartSelectButton::ClickPurchase(int prc) {
    MoneyManager* money = MoneyManager::Instance.get();
    // The price comes from the caller. It is checked before anything changes, so a refused
    // purchase leaves coins, record and history as they were.
    if (!money || !money->IsPurchase(prc)) {
        if (LowCoinAnimation::Instance) LowCoinAnimation::Instance->BlinkError();
        return;
    }
    if (selectIndex < 1) return;
    money->SpendMoney(prc);
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    const std::string key = SceneCarLoader::GetCarKey();
    // The record covers all four kinds of part and is saved whole, so it is read again here;
    // saving the copy taken on opening could undo purchases stored since.
    partsData = DB::Read_PurchasePartList(key);
    if (BuyButton) BuyButton->SetActive(false);
    std::vector<bool>& owned = Owned(partsData);
    const std::size_t i = std::size_t(selectIndex - 1);
    // Buying selection 3 with an empty list grows it to three entries, the first two false.
    if (owned.size() <= i) owned.resize(i + 1);
    owned[i] = true;
    historyIndex = selectIndex - 1;
    DB::Save_PurchasePartList(key, partsData);
}

void GUIPartSelectButton::ExitPartData() {
    BodyPartsController* kits = LoadedCarKits();
    if (!kits || !kits->Group(CarPartType)) return;
    // An unbought trial is replaced here; -1 leaves the car without a part of this kind.
    kits->ChangePart(historyIndex, CarPartType);
}

void GUIPartSelectButton::OnExit() {
    // The trial part has to be off the car before SaveKit runs.
    ExitPartData();
    if (BodyPartsController* kits = LoadedCarKits()) {
        kits->Reload();
        kits->SaveKit();
    }
}

#pragma once
// Browsing and buying cars. The home page's centre selector (CarSelectV3) steps through the car list
// with its arrows and entries, showing the preview car and either its owned tag or its price and buy
// button; the car selection page shows a card per car (CarSelectItemV2) that is owned, buyable or
// locked by the player's level; the buy-or-play button (CarPurchaseButton) serves the car on show.
// A purchase spends coins through MoneyManager only when they cover the price; when they do not, the
// player sees a blink and nothing changes.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"
#include "game/data/Vardo.h"

namespace engine {
class UILabel;
class UISprite;
class UIWidget;
}  // namespace engine

class CarItemV4;

// An entry of the centre selector's list.
struct CarItemV3 {
    std::string CarName;
    int Price = 0;
    bool IsFree = false;
};

// "###,###" for prices; 0 shows as an empty text.
std::string PriceText(int price);
// Reports a purchase to the telemetry service when there is one; its failure never reaches the buyer.
void ReportCarPurchase(const std::string& carName);

class CarSelectV3 : public engine::Component {
  public:
    static constexpr float kBlinkStep = 0.25f;

    std::vector<CarItemV3> CarList;
    engine::Ref<engine::GameObject> CurrentCar;
    // Arrows are taken only once the car they asked for is on show.
    bool clickEn = false;
    int CIndex = -1;
    engine::Ref<engine::GameObject> BottomGuiPanel;
    engine::Ref<engine::GameObject> BuyButtonPanel;
    engine::Ref<engine::GameObject> PConfirmPanel;
    engine::Ref<engine::UILabel> prcLB;
    engine::Ref<engine::UIWidget> shopBlink;
    engine::Color32 shopBlinkOn{230, 40, 30, 255};
    engine::Color32 shopBlinkOff{13, 15, 20, 217};
    engine::Ref<CarItemV4> SelectCarItemV4;
    // Shows the name of the car on show (the page's own addition to the preview).
    engine::Ref<engine::UILabel> nameLB;
    std::vector<std::pair<std::string, std::string>> displayNames;

    void Start() override;
    void OnDestroy() override { ready_.Disconnect(); }

    void ClickNext();
    void ClickBack();
    void ClickCar(CarItemV4* citem);
    void ClickBuyNow();
    void PurchaseConfirm();
    void PurchaseCancel();
    int GetCurrentPrice() const;
    std::string GetCarName() const;
    int GetSelectedIndex() const { return CIndex; }
    int GetSelectCarIndex(const std::string& cname) const;
    void CheckView();
    void InitGUI();
    void StartShopBlink();
    void BlinkOn();
    void BlinkOff();

  private:
    void OnReadyCar(engine::GameObject* car);
    void Step(int by);
    void ShowOwned(bool owned, int price);
    engine::ScopedConnection ready_;
};

// The centre selector's buy-now button: dims while pressed, then asks for the purchase.
class BuyBtnPanel : public engine::Component, public engine::UIEventHandler {
  public:
    static constexpr float kPressDelay = 0.25f;
    engine::Ref<CarSelectV3> _CarSelectV3;
    engine::Ref<engine::UIWidget> widget;

    void Awake() override;
    void OnClick() override;
    void ClickInvoke();
};

class CarItemV4 : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<CarSelectV3> _CsV3;
    std::string CarName;
    int PriceSTR = 0;
    bool TimeFree = false;
    engine::Ref<engine::UISprite> CarSprite;
    engine::Ref<engine::UILabel> PriceLB;
    engine::Color32 FreeColor{130, 245, 54, 255};
    engine::Color32 PaidColor{255, 215, 80, 255};

    void Start() override;
    void OnClick() override;
    void OnPurchaseCar();
};

// Held while a card's purchase question waits for its answer: other cards ignore clicks meanwhile.
struct ValidConfirm {
    static inline bool VALID = true;
};

class CarSelectItemV2 : public engine::Component {
  public:
    static constexpr float kLockedAlpha = 30.0f / 255.0f;

    engine::Ref<engine::UILabel> PriceLB;
    engine::Ref<engine::UISprite> CarSprite;
    engine::Ref<engine::UILabel> LevelLB, CarInfoLB, CarBonusLB;
    engine::Ref<engine::UIWidget> LevelView;
    engine::Ref<engine::GameObject> SelectBtn, LockedBtn, BuyNowBtn;
    int CarPrice = 0;
    int LevelLimit = 0;
    std::string CarName;
    std::string CarInfo;
    int CarBonus = 0;
    bool IsFree = false;
    engine::Color LevelViewColor;
    // The card's picture colour (its sprite is named after the car).
    engine::Color spriteColor = engine::Color::white();

    void OnEnable() override;
    void OnDisable() override { answer_.Disconnect(); }
    void Init();
    void InitStartState();
    void OnClick();
    void MessageConfirm_confirmResult(Vardo::PopupResult result);

  private:
    engine::ScopedConnection answer_;
};

class CarPurchaseButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::GameObject> PurchaseBody;
    engine::Ref<engine::GameObject> GoPlayBody;
    engine::Ref<engine::UILabel> PriceLB;
    bool ValidMoney = false;
    bool IsPurchaseCar = false;
    std::string CurrentCarKey;
    engine::Ref<engine::GameObject> SelectedCar;
    int CurrentCarPrice = 0;

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void OnInit(engine::GameObject* LoadedCar);
    void OnClick() override;
    void MessageConfirm_confirmResult(Vardo::PopupResult result);
    void ChangeButtonState();

  private:
    engine::ScopedConnection ready_, answer_;
};

// The power and torque class of the car on show.
class CarInfoView : public engine::Component {
  public:
    engine::Ref<engine::UILabel> InfoCarMainLB;

    static std::string InfoText(int profileIndex, int graphsIndex);

    void Start() override;
    void OnDestroy() override { ready_.Disconnect(); }

  private:
    engine::ScopedConnection ready_;
};

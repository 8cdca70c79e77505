#pragma once
// One kit kind's selector on the garage's body-kit page: steps through none and the car's three parts
// of that kind, previews each on the car, shows the buy button for a part not owned, buys it with
// coins, and on leaving the page fits the part that was fitted when the page opened, unless one was
// bought (the last bought) or the selector was stepped back to none.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Data.h"
#include "game/data/Vardo.h"

namespace engine {
class GameObject;
class UILabel;
}  // namespace engine

class GUIPartSelectButton : public engine::Component {
  public:
    static constexpr int kParts = 3;
    Vardo::CarPart CarPartType = Vardo::CarPart::FrontKit;
    engine::Ref<engine::UILabel> partNo;
    engine::Ref<engine::GameObject> BuyButton;
    int selectIndex = 0;  // 1-based part shown, 0 none
    Data::PartsData partsData;
    int historyIndex = -1;  // 0-based part that stays fitted, -1 none
    // What hides for a car without parts of this kind (the selector itself when none is given; hidden
    // that way it stays hidden for the next car).
    engine::Ref<engine::GameObject> Body;
    // The price of the part shown, on the buy button; the previewed car's prices of this kind.
    engine::Ref<engine::UILabel> priceLB;
    std::function<std::vector<int>(Vardo::CarPart)> pricesOf;

    // The price of the part shown (0 with none).
    int Price() const;

    void OnEnable() override;
    // Leaving the page fits what stays fitted.
    void OnDisable() override { OnExit(); }
    void Next();
    void Back();
    void SetSelected(int index);
    void ClickPurchase(int prc);
    void OnExit();
    void SetPartData();
    void ExitPartData();
    void CheckPurchase();
    void Refresh();

  private:
    std::vector<bool>& Owned(Data::PartsData& d) const;
};

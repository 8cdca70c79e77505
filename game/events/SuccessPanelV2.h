#pragma once
// The result of a finished event: the kind's title and icon, one to three stars, the seconds used,
// the time bonus, the damage cost, the total with the car's bonus, and the event's number. The total
// is paid into the coins at once; the advert button (every second result) pays it again.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/data/Vardo.h"

namespace engine {
class UILabel;
class UITweener;
}  // namespace engine

class SuccessPanelV2 : public engine::Component {
  public:
    static inline const std::string kAdCounterKey = "adsc";
    static constexpr int kAdCounterDefault = 2;

    engine::Ref<engine::GameObject> adButton;
    engine::Ref<engine::GameObject> Body;
    engine::Ref<engine::GameObject> HC_Icon, RC_Icon, R_Icon, HC_Title, RC_Title, R_Title;
    std::vector<engine::Ref<engine::GameObject>> Stars;
    engine::Ref<engine::UILabel> TimeLB, EventPriceLB, DamagePriceLB, TotalPriceLB, CarBonusLB;
    engine::Ref<engine::UITweener> TAlpha;
    engine::Ref<engine::UILabel> EventNoLB;
    // The last run's result.
    Vardo::levelprice success;
    // Coins offered again for watching an advert.
    int adBonus = 0;

    void Start() override;

    void AdClick();
    static std::string GameId();

  private:
    void OnFinish(Vardo::GameMode gameMode);
    void ShowKind(Vardo::GameMode gameMode);
    void ShowStars(Vardo::Star star);

    // For the life of the scene, not only while shown.
    engine::ScopedConnection finished_;
};

#pragma once
// The delivery stations of a map. A coupled station trailer is given one of them, preferably more than
// 200 m away; the station shows while the trailer is coupled, and the trailer driven into it is released
// there and pays 10 coins per metre of the distance measured when the station was chosen, through the
// bonus popup. A station with a level award grants it as well.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class UILabel;
class TweenAlpha;
}  // namespace engine

class TrailerStation : public engine::Component {
  public:
    static constexpr float kLevelViewDelay = 2.2f;

    // Chosen for a trailer.
    bool Rezerved = false;

    void OnTriggerEnter(engine::Collider& other) override;
    void LevelUpDelay();
};

class TrailerStationList : public engine::Component {
  public:
    // Stations farther than this from the trailer are taken at once.
    static constexpr float kFarEnough = 200;
    static inline engine::Ref<TrailerStationList> Instance;

    std::vector<engine::Ref<engine::GameObject>> trailerStations;

    void Awake() override;
    // A station for the trailer: up to one draw per station, the first one far enough, else the last.
    engine::GameObject* GetTargetPoint(engine::GameObject* TrailerObj) const;
    // The stations are the children of this object, in their order.
    void ReadList();
};

class TrailerBonusPopup : public engine::Component {
  public:
    static constexpr int kCoinsPerMetre = 10;
    static constexpr float kFadeIn = 1, kShowSeconds = 3, kFadeOut = 0.5f, kHideAfterFade = 1;
    static inline engine::Ref<TrailerBonusPopup> Instance;

    engine::Ref<engine::GameObject> BonusPanel;
    engine::Ref<engine::TweenAlpha> Talpha;
    engine::Ref<engine::UILabel> bonusLB, mtInfoLB;

    void Awake() override { Instance = this; }
    void ShowBonus(float distance);
    void CloseTween();
    void SetPassivePanel();
};

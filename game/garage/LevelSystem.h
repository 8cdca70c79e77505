#pragma once
// The player level: awards of progress from finish gates, trailer stations and arcade finishes, and
// the two views of it (the map's pop-up panel and the garage's level display). The level record lives
// only in the save store.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/data/Data.h"

namespace engine {
class UILabel;
class UISprite;
}  // namespace engine

class LevelUP;

class LevelSystem : public engine::Component {
  public:
    static constexpr float kArcadeGain = 0.25f;
    // The share of an award given again when the same award follows itself.
    static constexpr float kRepeatShare = 0.25f;
    static inline engine::Ref<LevelSystem> UP;

    void Awake() override { UP = this; }

    void OnUp(const LevelUP& award);
    void ArcadeLevelUp();
    int CurrentLevel() const;

    // Adds gain to the record's progress; a full bar gives one level (at most one per award).
    static void AddProgress(Data::MyLevel& level, float gain);
};

// An award of level progress on a finish gate or a trailer station.
class LevelUP : public engine::Component {
  public:
    float _LevelUpVal = 0;
    std::string _UpGuidID;

    void OnLevelUP();
};

// The map's level panel: shown a second after it is asked for, the bar sliding to the new progress,
// hidden two seconds later.
class LevelUPGui : public engine::Component {
  public:
    static constexpr float kShowDelay = 1, kShowSeconds = 2, kBarSpeed = 1.5f;
    static inline engine::Ref<LevelUPGui> Instance;

    engine::Ref<engine::GameObject> Body;
    engine::Ref<engine::UISprite> LevelSlider;
    engine::Ref<engine::UILabel> LevelNo;
    bool anmEn = false;
    float nextValue = 0;

    void Awake() override { Instance = this; }
    void Update() override;

    void ShowLevelView();
    void ShowDelay();
    void CloseDelay();
};

// The garage's level display: the level number and the progress bar.
class GarageLevelView : public engine::Component {
  public:
    static inline engine::Ref<GarageLevelView> Instance;

    engine::Ref<engine::UILabel> LevelLB;
    engine::Ref<engine::UISprite> LevelSlider;

    void Awake() override { Instance = this; }
    void Start() override { Reload(); }
    void Reload();
};

#pragma once
// A map's own panels (result, time-out, pause, quick settings, fuel) and what their buttons do: each
// turns into game-event calls or a scene change, after the button sound. It also takes panels down
// when a finish, exit or restart makes them stale.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class Panels : public engine::Component {
  public:
    static inline const std::string kCarStartPointKey = "CarStartPoint";
    // Leaving for the garage stores the car turned by this much about the vertical axis.
    static constexpr float kStartPointYaw = -90;

    static inline engine::Ref<Panels> Instance;

    engine::Ref<engine::GameObject> successPanel, gameoverPanel, pausePanel, minisettingPanel, FuelMenu,
        ButtonsPanel, InputPanel;

    void Awake() override { Instance = this; }
    void OnEnable() override;

    void FuelEmpty();
    void FuelFixed();
    void EventExit();
    void NextLevelButton();
    void SuccessRestart();
    void RestartButton();
    void MainButton();
    void ContinueButton();
    void SavePosition();

  private:
    void Restart();
};

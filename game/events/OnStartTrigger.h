#pragma once
// The start marker of an event, in the kind's colour (hill climbing red, rock climbing green, racing
// yellow). A car driving in is held while the start question is open; starting announces the event
// (startTrigger) in the frame after the answer and sets the event up; cancelling lets the car go and
// keeps the marker silent for cancelEventDelaySecond. On_EventPanelActive tells the HUD that the
// question opened (false) or was answered (true).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Templates.h"
#include "game/data/Vardo.h"

class EventTypes;
class CarPlayer;

class OnStartTrigger : public engine::Component {
  public:
    using StartTrigger = engine::Event<void(Vardo::GameMode)>;
    using EventPanelActive = engine::Event<void(bool)>;
    static constexpr float kHudHeight = 0.7f, kHudScale = 0.25f;

    static inline StartTrigger startTrigger;
    static inline EventPanelActive On_EventPanelActive;

    engine::Ref<EventTypes> eventTypes;
    engine::Ref<CarPlayer> carPlayer;
    float cancelEventDelaySecond = 15;
    engine::Ref<engine::GameObject> startObjeRed, startObjeGreen, startObjeYellow;
    // The start has been announced.
    bool start = false;
    // The player chose to start.
    bool reciveEvent = false;
    // The start question is open.
    bool activeMessageBox = false;
    const engine::Template* HudTemplate = nullptr;
    std::string HudSpriteName;
    engine::Ref<engine::GameObject> CreateHudObject;
    engine::Ref<engine::GameObject> EventParent;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void Action_ClickStartEvent();
    void Action_ClickCancelEvent();
    // The marker can ask again.
    void TrigerEnable();

  private:
    CarPlayer* Car();
    void DelayTrigger();
    void SetMarkerCollider(bool enabled);
};

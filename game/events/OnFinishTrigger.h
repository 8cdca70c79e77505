#pragma once
// The finish gate of an event: a car entering it while it is armed announces the finish of the
// event's kind and, when the gate carries a LevelUP, grants its level progress. A restart disarms it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/data/Vardo.h"

class OnFinishTrigger : public engine::Component {
  public:
    using FinishTrigger = engine::Event<void(Vardo::GameMode)>;

    static inline FinishTrigger finishTrigger;
    // The finish is armed.
    bool finishBool = false;
    // Set when the event restarts.
    bool restart = false;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

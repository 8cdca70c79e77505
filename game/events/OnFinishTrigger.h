#pragma once
// The finish gate of an event; announces the finish of an event of a kind.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/data/Vardo.h"

class OnFinishTrigger : public engine::Component {
  public:
    using FinishTrigger = engine::Event<void(Vardo::GameMode)>;

    static inline FinishTrigger finishTrigger;
    // The finish is armed.
    bool finishBool = false;
};

#pragma once
// The start marker of an event. Its announcements: an event of a kind was started, and the event
// start question was shown (false) or answered (true).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/data/Vardo.h"

class OnStartTrigger : public engine::Component {
  public:
    using StartTrigger = engine::Event<void(Vardo::GameMode)>;
    using EventPanelActive = engine::Event<void(bool)>;

    static inline StartTrigger startTrigger;
    static inline EventPanelActive On_EventPanelActive;
};

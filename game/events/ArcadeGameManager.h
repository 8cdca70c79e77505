#pragma once
// The arcade map's manager: its pause, continue and restart announcements. The levels, screens and
// rewards come with the arcade mode.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class ArcadeGameManager : public engine::Component {
  public:
    using Arcade_NullEvent = void();

    static inline engine::Event<Arcade_NullEvent> OnArcade_Pause;
    static inline engine::Event<Arcade_NullEvent> OnArcade_Continue;
    static inline engine::Event<Arcade_NullEvent> OnArcade_Restart;
};

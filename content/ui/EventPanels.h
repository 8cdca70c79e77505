#pragma once
// A map's timed-event panels (event_panels.json): the clock, the start question, the result, the
// time-out and pause panels, and the map panels' switcher that turns their buttons into game events.
#include "engine/core/GameObject.h"

namespace content {

void EventPanels(engine::GameObject* uiRoot);

}  // namespace content

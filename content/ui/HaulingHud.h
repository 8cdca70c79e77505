#pragma once
// The map HUD's fuel, trailer and winch parts: the fuel gauge, burn readout and fuel menu
// (fuel_hud.json), the trailer's detach button, the delivery bonus popup, the winch's search and pull
// buttons and the template of an anchor point's screen marker (hauling_hud.json).
#include "engine/core/GameObject.h"

namespace content {

// Builds them under the map's UI root; the map's Panels (made here when the map has no events) gets
// the fuel menu.
void HaulingHud(engine::GameObject* uiRoot);

// The template of an anchor point's marker.
void RegisterHaulingTemplates();

}  // namespace content

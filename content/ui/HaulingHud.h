#pragma once
// The map HUD's fuel parts: the fuel gauge, burn readout and fuel menu (fuel_hud.json).
#include "engine/core/GameObject.h"

namespace content {

// Builds them under the map's UI root; the map's Panels (made here when the map has no events) gets
// the fuel menu.
void HaulingHud(engine::GameObject* uiRoot);

}  // namespace content

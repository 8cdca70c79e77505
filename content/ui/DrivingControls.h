#pragma once
// The driving HUD of the maps and the control setup screen: their widgets are the layouts
// ui/driving_hud.json and ui/control_setup.json, the controls' figures and layout keys are in
// ui/driving_controls.json, the bot's routes in scenes/bot_routes.json.
#include <string>

#include "engine/core/GameObject.h"

namespace content {

// Under a scene's UI root: the input facade with the on-screen controls (the input panel's first child,
// each placed by its anchor or the player's layout), the speed, gear and RPM readout, the range
// selector, the differential lock, the camera and respawn buttons, and the in-map settings record the
// facade reads. A broken layout or figures file throws its DataError before anything is built.
engine::GameObject* DrivingHud(engine::GameObject* uiRoot);

// The driving bot's route for a scene, when the routes file lists one.
void BotRouteFor(const std::string& scene);

// Registers the setup screen template "UI/ControlSetup".
void RegisterControlSetup();
inline const std::string kControlSetupTemplate = "UI/ControlSetup";

// Makes button (a built layout button) the setup screen's opener, with ControlSetupInterface over the
// root's camera.
void BindControlSetup(engine::GameObject* uiRoot, engine::GameObject* button);

}  // namespace content

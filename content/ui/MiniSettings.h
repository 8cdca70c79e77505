#pragma once
// A map's quick settings (mini_settings.json) under a UI root and the scene's MiniSettingPanel, which
// shows them while the drive holds for the settings and keeps the record the driving controls read.
#include "engine/core/GameObject.h"

namespace content {

void MiniSettings(engine::GameObject* uiRoot);

}  // namespace content

#pragma once
// The garage's settings page (settings.json) under a UI root, switched off for the garage menu to
// open; its save button stores the settings and closes the page.
#include "engine/core/GameObject.h"

namespace content {

engine::GameObject* SettingsPage(engine::GameObject* uiRoot);

}  // namespace content

/*
 * Joins a platform check with a stored flag; the flag is 0 when absent, so desktops start without
 * touch controls.
 */
#include "game/controls/TouchControls.h"

#include "engine/core/Application.h"
#include "game/data/GamePrefs.h"

namespace {
constexpr const char* kKey = "TouchControls";
}

bool TouchControls::InUse() {
    return engine::Application::isMobilePlatform() || GamePrefs::GetInt(kKey, 0) != 0;
}

void TouchControls::Use(bool on) {
    GamePrefs::SetInt(kKey, on ? 1 : 0);
}

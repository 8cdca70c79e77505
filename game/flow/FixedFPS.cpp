/*
 * The setting is read once, at start; a VSYNC value other than 0 or 1 leaves both engine settings
 * as they were.
 */
#include "game/flow/FixedFPS.h"

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Light.h"

void FixedFPS::Start() {
    int vsync = engine::PlayerPrefs::GetInt("VSYNC", 0);
    if (vsync == 0) {
        engine::QualitySettings::SetVSyncCount(0);
        engine::Application::SetTargetFrameRate(FPS);
    } else if (vsync == 1) {
        engine::QualitySettings::SetVSyncCount(2);
    }
}

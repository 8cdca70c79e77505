/*
 * FpsOnOff shows or hides the panel, while FpsRead averages the rates of the frames in each
 * interval and rewrites the label.
 */
#include "game/flow/FpsCounter.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/NumberFormat.h"
#include "game/data/DB.h"
#include "game/garage/MainSetting.h"

// The event reports only later changes, so the stored setting is applied here at once.
void FpsOnOff::OnEnable() {
    Listen(MainSetting::OnChangeMainSetting, [this](const Data::GameSetting& s) { Apply(s); });
    Apply(DB::Read_Setting());
}

void FpsOnOff::Apply(const Data::GameSetting& setting) {
    if (FpsPanel) FpsPanel->SetActive(setting.showFps);
}

void FpsRead::Update() {
    float dt = engine::Time::deltaTime();
    // A paused frame (time scale 0) has no rate to count.
    if (dt <= 0) return;
    timeleft -= dt;
    // Scaling gives the real rate: at time scale 0.5, a dt of 0.01 yields 50, not 100.
    accum += engine::Time::timeScale() / dt;
    ++frames;
    if (timeleft <= 0) {
        if (fpsLabel) fpsLabel->SetText(engine::NumberFormat::Format(accum / float(frames), "00") + "Fps");
        accum = 0;
        frames = 0;
        timeleft = updateInterval;
    }
}

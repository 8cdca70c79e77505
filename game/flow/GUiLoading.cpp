/*
 * OpenLoading shows the overlay and the blur, and Update takes both away; opening it again during
 * a run restarts the count.
 */
#include "game/flow/GUiLoading.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/ui/NumberFormat.h"
#include "game/cameras/CamBlur.h"

void GUiLoading::OpenLoading() {
    if (CamBlur::Blur) CamBlur::Blur->OpenBlur();
    loadedVal = 0;
    if (lb) lb->SetText("00");
    if (body) body->SetActive(true);
    en = true;
}

void GUiLoading::Update() {
    if (!en) return;
    if (loadedVal < 1) {
        // At 60 frames per second a step is 0.0125, so the count takes about 80 frames.
        loadedVal += kFillPerSecond * engine::Time::deltaTime();
        // The last step may pass 1; the counter stops at 99.
        if (lb) lb->SetText(engine::NumberFormat::Format(std::min(loadedVal, 1.0f) * 99, "00"));
        // Returning even after the last step keeps the final number up until the next frame.
        return;
    }
    en = false;
    if (body) body->SetActive(false);
    if (CamBlur::Blur) CamBlur::Blur->CloseBlur();
}

/*
 * Saves a screenshot under a random number, either at once or through a delayed Invoke that ends
 * in the same CaptureScreen call.
 */
#include "game/online/ScreenCaptureSystem.h"

#include "engine/core/Random.h"
#include "engine/render/ScreenCapture.h"

void ScreenCaptureSystem::CaptureScreen() {
    engine::ScreenCapture::CaptureScreenshot(kFolder + "screen" + std::to_string(engine::Random::Range(0, 1000)) +
                                             ".png");
}

void ScreenCaptureSystem::Capture5Second() { Invoke("Invoke5s", kDelay, &ScreenCaptureSystem::Invoke5s); }

void ScreenCaptureSystem::Invoke5s() { CaptureScreen(); }

/*
 * The bar runs on time, not on the load's progress. OpenScene sets isEn, Update fills the slider
 * and then swaps it for the continue button, and ClickContinue lets the load held in async
 * activate.
 */
#include "game/flow/GUILoadingProgressBar.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

void GUILoadingProgressBar::Update() {
    // The flag is set at the end of the fill, so blinking is scheduled on the next frame and
    // toggles once a second.
    if (blinkStart) {
        blinkStart = false;
        InvokeRepeating("Blink", 1, 1, &GUILoadingProgressBar::Blink);
    }
    if (!isEn || !slider) return;
    slider->AddVal(kFillPerSecond * engine::Time::deltaTime());
    if (slider->IsDone()) {
        slider->SetVal(1);
        isEn = false;
        blinkStart = true;
        if (thumpObj) thumpObj->SetActive(false);
        if (loadingLB) loadingLB->SetActive(false);
        if (contunieButton) contunieButton->SetActive(true);
    }
}

void GUILoadingProgressBar::OpenScene(std::shared_ptr<engine::AsyncOperation> asyncOperation) {
    async = std::move(asyncOperation);
    if (async) async->allowSceneActivation = false;
    isEn = true;
}

void GUILoadingProgressBar::OpenScene(const std::string& scaneName) {
    isEn = true;
    StartCoroutine(LoadHeld(scaneName), "LoadHeld");
}

// The name is taken by value because the coroutine still needs it after the caller has returned.
engine::Routine GUILoadingProgressBar::LoadHeld(std::string sceneName) {
    co_await engine::NextFrame{};
    async = engine::SceneManager::LoadSceneAsync(sceneName);
    if (async) async->allowSceneActivation = false;
}

void GUILoadingProgressBar::ClickContinue() {
    CancelInvoke();
    if (async) async->allowSceneActivation = true;
}

void GUILoadingProgressBar::Blink() {
    if (continueBlink) continueBlink->SetActive(!continueBlink->activeSelf());
}

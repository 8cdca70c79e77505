/*
 * Start puts the load off by half a second and has unused assets released before it. StartWait
 * begins the held load, Update moves the bar, and Click_To lets the scene activate.
 * SCENES::OPEN_NAME is read when the delay ends, so it must name the target by then.
 */
#include "game/flow/LoadingPage.h"

#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/ui/NumberFormat.h"
#include "game/flow/SCENES.h"

void LoadingPage::Start() {
    if (ClickItem) ClickItem->SetActive(false);
    Invoke("StartWait", kStartDelay, &LoadingPage::StartWait);
    engine::Resources::UnloadUnusedAssets();
}

void LoadingPage::StartWait() {
    // An unknown name is reported by the scene manager; the page then stays as it is.
    async = engine::SceneManager::LoadSceneAsync(SCENES::OPEN_NAME);
    if (!async) return;
    async->allowSceneActivation = false;
    en = true;
}

void LoadingPage::Update() {
    if (!en || !loadingBar) return;
    loadingBar->SetValue(loadingBar->value() + kFillPerSecond * engine::Time::deltaTime());
    if (lbLoadingInfo) lbLoadingInfo->SetText(engine::NumberFormat::Format(loadingBar->value(), "0.0"));
    // The load ends the wait, not the bar: a bar at 0.4 jumps to 1 here. StartWait sets en only
    // with a valid async, so no null test is needed.
    if (async->progress() >= 0.9f) {
        if (ClickItem) ClickItem->SetActive(true);
        loadingBar->SetValue(1);
        if (lbLoadingInfo) lbLoadingInfo->SetText("1.0");
        en = false;
    }
}

void LoadingPage::Click_To() {
    if (async) async->allowSceneActivation = true;
}

/*
 * Update polls a chain of flags: the location code arms the SDK step, the SDK's answer or the
 * time-out sets fbOk, and that together with ObbOk starts LoadMain. Each step changes its own flag
 * as it begins, so it runs once although Update comes every frame. Both getLocaleCode and
 * ObbDownload must be set, or the garage is never loaded from here.
 */
#include "game/flow/GameStartLoading.h"

#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/services/SocialSdk.h"
#include "engine/ui/NumberFormat.h"
#include "game/data/DB.h"
#include "game/data/GamePrefs.h"
#include "game/flow/SCENES.h"

void GameStartLoading::Awake() {
    // The native size, before anything changes the resolution.
    GamePrefs::SetInt("sW", engine::Screen::width());
    GamePrefs::SetInt("sH", engine::Screen::height());
}

void GameStartLoading::Start() {
    Show("Init [3/1]");
    DB::AddSessionCounter();
}

void GameStartLoading::Show(const std::string& text) {
    if (initLB) initLB->SetText(text);
}

void GameStartLoading::Update() {
    // ReadEn is also set after a failed lookup, so an "ERR" code does not hold up the start.
    if (!locationvalid && getLocaleCode && getLocaleCode->ReadEn) {
        Show("Init [3/2]");
        locationvalid = true;
        fbsdkvalid = true;
    }
    if (fbsdkvalid) {
        fbsdkvalid = false;
        // The SDK may answer after this scene is gone.
        engine::Ref<GameStartLoading> self(this);
        engine::SocialSdk::Current().Init([self] {
            if (self) self->OnInitComplete();
        });
        // If the answer came first, the time-out merely sets fbOk again, and isLoadOk prevents a
        // second load.
        Invoke("TimeOutFBSdk", kSdkTimeOut, &GameStartLoading::TimeOutFBSdk);
    }
    if (ObbDownload && ObbDownload->ObbOk && locationvalid && fbOk && !isLoadOk) {
        Show("Loading...");
        isLoadOk = true;
        StartCoroutine(LoadMain(), "LoadMain");
    }
}

void GameStartLoading::OnInitComplete() {
    // After the time-out the start-up has gone on; a late answer changes nothing.
    if (fbOk) return;
    fbOk = true;
    Show("Init [3/3]");
}

void GameStartLoading::TimeOutFBSdk() {
    fbOk = true;
}

engine::Routine GameStartLoading::LoadMain() {
    co_await engine::NextFrame{};
    auto op = engine::SceneManager::LoadSceneAsync(SCENES::MAIN);
    if (!op) co_return;
    op->allowSceneActivation = false;
    while (!op->isDone()) {
        float p = op->progress();
        if (loadingP) loadingP->SetValue(p);
        if (lbVal) lbVal->SetText(engine::NumberFormat::Format(p, "0.0"));
        // Activation is released from inside the loop, so the bar keeps following the load until
        // it is done.
        if (p >= 0.9f) op->allowSceneActivation = true;
        co_await engine::NextFrame{};
    }
}

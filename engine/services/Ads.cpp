/*
 * Plays one advert at a time, using delayed calls queued with After for both the initialisation
 * and the playing time. Initialize has to complete before Show can succeed. Show then stores the
 * placement and callback, and either the duration timer or Close leads to End, which reports the
 * result. A refused Show bypasses End and queues its own Failed callback.
 */
#include "engine/services/Ads.h"

#include "engine/core/Application.h"
#include "engine/core/Settings.h"

namespace engine {

const char* ToString(AdShowResult r) {
    switch (r) {
        case AdShowResult::Finished:
            return "Finished";
        case AdShowResult::Skipped:
            return "Skipped";
        case AdShowResult::Failed:
            return "Failed";
    }
    return "?";
}

std::string AdsService::ConfiguredGameId() {
    return Settings::GetString("ads.gameId", Application::identifier());
}

void AdsService::Initialize(const std::string& gameId, bool testMode) {
    if (initializing_ || initialized_) return;
    if (gameId.empty()) {
        Say("cannot initialise without a game identifier");
        return;
    }
    initializing_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    Say("initialising for game " + gameId + (testMode ? " (test mode)" : ""));
    After(Settings::GetFloat("ads.initDelay", 1.0), [this] {
        initializing_ = false;
        initialized_ = true;
        Say("initialised");
    });
}

bool AdsService::IsReady() const {
    return initialized_ && !showing_ && Settings::GetBool("ads.fill", true);
}

void AdsService::Show(const std::string& placement, std::function<void(AdShowResult)> onFinish) {
    std::string why;
    if (!initialized_)
        why = "not initialised";
    else if (showing_)
        why = "another advert is playing";
    else if (!Settings::GetBool("ads.fill", true))
        why = "no advert available";
    if (!why.empty()) {
        Say("cannot show an advert for '" + placement + "': " + why);
        if (onFinish) After(0, [fn = std::move(onFinish)] { fn(AdShowResult::Failed); });
        return;
    }
    showing_ = true;
    // The number ties the timer to this advert. If advert 1 is closed early and advert 2 starts,
    // the timer of advert 1 finds showing_ true but started_ at 2, so it leaves advert 2 alone.
    int advert = ++started_;
    placement_ = placement;
    onFinish_ = std::move(onFinish);
    Say("advert for '" + placement + "' playing");
    After(Settings::GetFloat(kDurationSetting, kDefaultDuration), [this, advert] {
        if (showing_ && started_ == advert) End(AdShowResult::Finished);
    });
}

void AdsService::Close() {
    if (showing_) End(AdShowResult::Skipped);
}

void AdsService::End(AdShowResult result) {
    showing_ = false;
    Say("advert for '" + placement_ + "' " + (result == AdShowResult::Finished ? "finished" : "skipped"));
    // The callback is taken out, with showing_ already false, before it runs. It may therefore
    // call Show again, and the callback stored by that call is not wiped here.
    auto fn = std::move(onFinish_);
    onFinish_ = {};
    if (fn) Guarded("advert callback", [&] { fn(result); });
}

}  // namespace engine

/*
 * Runs a one-time start-up on a timer: the first Init schedules Finish, early callers wait in a
 * list, and later ones are answered at the next frame start.
 */
#include "engine/services/SocialSdk.h"

#include <cctype>

#include "engine/core/Settings.h"

namespace engine {

namespace {
// Seconds until the initialisation completes; negative: never.
double InitDelay() {
    std::string raw = Settings::GetString("social.initDelay", "0.5");
    for (char& c : raw) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (raw.find("never") != std::string::npos) return -1;
    return Settings::GetFloat("social.initDelay", 0.5);
}
}  // namespace

void SocialSdk::Init(std::function<void()> onComplete) {
    if (initialized_) {
        if (onComplete) After(0, std::move(onComplete));
        return;
    }
    // Queued before the started_ test, so a caller that arrives during the wait is still answered
    // by Finish.
    if (onComplete) waiting_.push_back(std::move(onComplete));
    if (started_) return;
    started_ = true;
    double delay = InitDelay();
    if (delay < 0) {
        Say("initialising (no answer will come)");
        return;
    }
    Say("initialising");
    After(delay, [this] { Finish(); });
}

void SocialSdk::Finish() {
    initialized_ = true;
    Say("initialised");
    // Taken out of the member first; a callback that calls Init again goes through After and
    // cannot disturb this loop.
    auto callbacks = std::move(waiting_);
    waiting_.clear();
    for (auto& fn : callbacks) Guarded("init callback", fn);
}

}  // namespace engine

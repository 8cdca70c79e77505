/*
 * Tracks whether an account is signed in and merges overlapping requests into one attempt.
 * Activate has to come first. Authenticate then queues its callback in waiting_, and Finish
 * settles the state and answers the queued callbacks.
 */
#include "engine/services/GamesSignIn.h"

#include "engine/core/Settings.h"

namespace engine {

void GamesSignIn::Activate() {
    if (activated_) return;
    activated_ = true;
    std::string account = Settings::GetString("games.account", "Player");
    if (!account.empty() && Settings::GetBool("games.signedIn", false)) {
        signedIn_ = true;
        userName_ = account;
        Say("activated, " + account + " signed in");
    } else {
        Say("activated");
    }
}

void GamesSignIn::Authenticate(std::function<void(bool)> callback) {
    if (!activated_) {
        Say("sign-in refused: not activated");
        if (callback) After(0, [fn = std::move(callback)] { fn(false); });
        return;
    }
    if (signedIn_) {
        if (callback) After(0, [fn = std::move(callback)] { fn(true); });
        return;
    }
    bool first = waiting_.empty();
    // An empty callback is queued too, because a non-empty waiting_ is what marks an attempt as
    // running. Of three calls within one delay, the first starts the timer and the other two only
    // join the queue.
    waiting_.push_back(std::move(callback));
    if (!first) return;
    Say("signing in");
    After(Settings::GetFloat("games.signInDelay", 1.0), [this] { Finish(); });
}

void GamesSignIn::Finish() {
    std::string account = Settings::GetString("games.account", "Player");
    signedIn_ = !account.empty();
    userName_ = signedIn_ ? account : std::string();
    Say(signedIn_ ? account + " signed in" : "sign-in failed: no account on this device");
    // Emptied before the calls, so a callback may use Authenticate again after a failure and start
    // a fresh attempt.
    auto callbacks = std::move(waiting_);
    waiting_.clear();
    for (auto& fn : callbacks)
        if (fn) Guarded("sign-in callback", [&] { fn(signedIn_); });
}

void GamesSignIn::SignOut() {
    if (!signedIn_) return;
    signedIn_ = false;
    Say(userName_ + " signed out");
    userName_.clear();
}

}  // namespace engine

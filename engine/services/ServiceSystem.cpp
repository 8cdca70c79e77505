/*
 * Gives services delayed calls on the engine's real-time clock, prefixed logging and guarded
 * callbacks. After queues a call with its due time and a sequence number; BeginFrame removes the
 * due calls, runs them in order and then calls Tick.
 */
#include "engine/services/ServiceSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

double ServiceSystem::Now() {
    return Engine::Current().clock.realtime;
}

void ServiceSystem::After(double seconds, std::function<void()> fn) {
    pending_.push_back({Now() + std::max(0.0, seconds), ++seq_, std::move(fn)});
}

// Exceptions end here as log lines, so one failing callback does not stop the remaining ones or
// the Tick that follows.
void ServiceSystem::Guarded(const char* what, const std::function<void()>& fn) const {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(name_ + ": " + what + " failed: " + e.what());
    } catch (...) {
        Debug::LogException(name_ + ": " + what + " failed");
    }
}

void ServiceSystem::Say(const std::string& line) const {
    Debug::Log(name_ + ": " + line);
}

void ServiceSystem::BeginFrame() {
    if (!pending_.empty()) {
        double now = Now() + 1e-9;
        // Take the due calls out first: they may schedule more.
        std::vector<Pending> due;
        // Waiting calls move to the front and due ones behind split. A call queued with After(0)
        // by a running callback lands in pending_ and waits for the next BeginFrame.
        auto split =
            std::stable_partition(pending_.begin(), pending_.end(), [&](auto& p) { return p.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
        pending_.erase(split, pending_.end());
        // Equal due times fall back to queueing order: of two calls due at 2.0, number 4 runs
        // before number 5.
        std::sort(due.begin(), due.end(),
                  [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
        for (auto& p : due) Guarded("callback", p.fn);
    }
    Tick();
}

}  // namespace engine

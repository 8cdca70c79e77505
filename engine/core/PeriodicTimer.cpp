/*
 * Runs timer callbacks on two worker threads. A timer keeps its callback and due time in a shared
 * State, which the service lists only weakly; FireDue compares those times with the clock value it
 * is handed and queues what is due, and a worker takes it from there. Disposing marks the State,
 * so runs still queued are skipped. Where both locks are held, the service's mutex is taken before
 * the State's.
 */
#include "engine/core/PeriodicTimer.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

struct PeriodicTimer::State {
    std::function<void()> callback;
    double due = -1;     // seconds on the engine's real-time clock; < 0: not armed
    double period = -1;  // seconds; <= 0: once
    bool disposed = false;
    int running = 0;
    std::thread::id runner;
    std::mutex m;
    std::condition_variable done;
    TimerService* service = nullptr;
};

namespace {
thread_local bool t_onPool = false;
constexpr int kMaxCatchUp = 8;
}  // namespace

PeriodicTimer::PeriodicTimer(std::function<void()> callback, int dueMs, int periodMs)
    : state_(std::make_shared<State>()) {
    TimerService& svc = Engine::Current().timers();
    state_->callback = std::move(callback);
    state_->service = &svc;
    svc.Register(state_);
    Change(dueMs, periodMs);
}

PeriodicTimer::~PeriodicTimer() { Dispose(); }

PeriodicTimer::PeriodicTimer(PeriodicTimer&& o) noexcept : state_(std::move(o.state_)) {}

PeriodicTimer& PeriodicTimer::operator=(PeriodicTimer&& o) noexcept {
    if (this != &o) {
        Dispose();
        state_ = std::move(o.state_);
    }
    return *this;
}

void PeriodicTimer::Change(int dueMs, int periodMs) {
    if (!state_) return;
    std::lock_guard lock(state_->m);
    if (state_->disposed) return;
    double now = state_->service ? state_->service->Now() : 0;
    // Counts from the last FireDue time, not the moment of the call: at 2.0 s a dueMs of 250 gives
    // 2.25, and 0 is due at the next check.
    state_->due = dueMs < 0 ? -1 : now + dueMs / 1000.0;
    state_->period = periodMs <= 0 ? -1 : periodMs / 1000.0;
}

void PeriodicTimer::Dispose() {
    if (!state_) return;
    // Emptying state_ first makes a second Dispose, or the destructor after it, return at once.
    auto s = std::move(state_);
    std::unique_lock lock(s->m);
    s->disposed = true;
    s->due = -1;
    // A callback disposing its own timer must not wait here, since running drops only after it
    // returns.
    if (s->runner != std::this_thread::get_id()) s->done.wait(lock, [&] { return s->running == 0; });
    // Unregister takes the service's mutex, so holding this lock across it would invert the order
    // FireDue uses and could deadlock.
    lock.unlock();
    // The stored pointer is used only if it still matches the current engine's service; otherwise
    // that service may be gone.
    if (auto* e = Engine::TryCurrent(); e && s->service == &e->timers()) s->service->Unregister(s.get());
}

bool PeriodicTimer::active() const {
    if (!state_) return false;
    std::lock_guard lock(state_->m);
    return !state_->disposed && state_->due >= 0;
}

TimerService::TimerService(bool waitForCallbacks) : wait_(waitForCallbacks) {
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { Worker(); });
}

TimerService::~TimerService() { Shutdown(); }

void TimerService::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
}

bool TimerService::OnPoolThread() const { return t_onPool; }

void TimerService::Register(const std::shared_ptr<PeriodicTimer::State>& s) {
    std::lock_guard lock(mutex_);
    timers_.push_back(s);
}

void TimerService::Unregister(PeriodicTimer::State* s) {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [s](auto& w) {
        auto p = w.lock();
        return !p || p.get() == s;
    });
}

std::size_t TimerService::ActiveCount() {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& w : timers_)
        if (auto p = w.lock()) {
            std::lock_guard l(p->m);
            if (!p->disposed && p->due >= 0) ++n;
        }
    return n;
}

void TimerService::FireDue(double now) {
    now_ = now;
    std::vector<std::shared_ptr<PeriodicTimer::State>> due;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(timers_, [](auto& w) { return w.expired(); });
        for (auto& w : timers_) {
            auto s = w.lock();
            std::lock_guard l(s->m);
            // One run is queued per missed period, up to eight: due 1.0, period 0.5 and now 2.2
            // queue three runs and leave due at 2.5.
            for (int n = 0; n < kMaxCatchUp && !s->disposed && s->due >= 0 && s->due <= now + 1e-7; ++n) {
                due.push_back(s);
                s->due = s->period > 0 ? s->due + s->period : -1;
            }
            if (s->due >= 0 && s->due <= now) s->due = now + s->period;  // fell far behind: skip ahead
        }
    }
    for (auto& s : due) {
        Submit(s);
        // Waiting after each submission keeps callbacks from overlapping and runs them in list
        // order.
        if (wait_) {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
        }
    }
}

void TimerService::Submit(const std::shared_ptr<PeriodicTimer::State>& s) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(s);
    }
    cv_.notify_one();
}

void TimerService::Worker() {
    t_onPool = true;
    for (;;) {
        std::shared_ptr<PeriodicTimer::State> s;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            // Stopping still drains the queue, so runs queued before Shutdown are carried out
            // unless disposed.
            if (stop_ && queue_.empty()) return;
            s = std::move(queue_.front());
            queue_.pop_front();
            // Raised under the same lock as the pop, so FireDue never sees an empty queue and no
            // busy worker while this run is pending.
            ++busy_;
        }
        bool run = false;
        {
            std::lock_guard l(s->m);
            if (!s->disposed) {
                ++s->running;
                s->runner = std::this_thread::get_id();
                run = true;
            }
        }
        if (run) {
            try {
                // Called with no lock held, so the callback may call Change or Dispose on its own
                // timer.
                s->callback();
            } catch (const std::exception& e) {
                Debug::LogException(std::string("timer callback: ") + e.what());
            } catch (...) {
                Debug::LogException("timer callback: unknown exception");
            }
            std::lock_guard l(s->m);
            --s->running;
            s->runner = {};
            s->done.notify_all();
        }
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        idle_.notify_all();
    }
}

}  // namespace engine

#pragma once
// Periodic timers with their callbacks on a pool thread, as the language library's timers: a due time
// and a period in milliseconds (-1: never / once). Their due times follow the engine's real-time clock
// (simulated when headless), checked at the start of every frame. Headless, each due callback finishes
// before the frame goes on, so runs repeat exactly. Callbacks should only set flags or atomics.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class TimerService;

class PeriodicTimer {
public:
    static constexpr int Infinite = -1;

    PeriodicTimer() = default;
    PeriodicTimer(std::function<void()> callback, int dueMs, int periodMs);
    ~PeriodicTimer();
    PeriodicTimer(PeriodicTimer&& o) noexcept;
    PeriodicTimer& operator=(PeriodicTimer&& o) noexcept;

    // Re-arms the timer; dueMs -1 stops it.
    void Change(int dueMs, int periodMs);
    // Stops the timer and waits for a running callback (unless called from that callback).
    void Dispose();
    bool active() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Owned by the engine: the pool thread and the list of timers.
class TimerService {
public:
    explicit TimerService(bool waitForCallbacks);
    ~TimerService();
    void FireDue(double nowSeconds);
    void Register(const std::shared_ptr<PeriodicTimer::State>& s);
    void Unregister(PeriodicTimer::State* s);
    double Now() const { return now_; }
    void Shutdown();
    bool OnPoolThread() const;
    std::size_t ActiveCount();

private:
    void Worker();
    void Submit(const std::shared_ptr<PeriodicTimer::State>& s);

    bool wait_;
    double now_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_, idle_;
    std::deque<std::shared_ptr<PeriodicTimer::State>> queue_;
    std::vector<std::weak_ptr<PeriodicTimer::State>> timers_;
    std::size_t busy_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine

#pragma once
// Resumable routines on C++20 coroutines. A component starts one with StartCoroutine; it runs at once
// until its first wait, then the engine resumes it when the wait is over:
//   co_await NextFrame{};              the next frame, after Update
//   co_await WaitForSeconds{s};        game time (scaled); WaitForSecondsRealtime for unscaled
//   co_await WaitForFixedUpdate{};     after the next fixed step's physics
//   co_await WaitForEndOfFrame{};      after LateUpdate and drawing of this frame
//   co_await WaitUntil{pred}; co_await WaitWhile{pred};
//   co_await operation;                an AsyncOperation (scene load, web request) until it is done
//   co_await OtherRoutine();           runs another routine as part of this one
//   co_await coroutineHandle;          waits until a separately started routine has finished
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

class Component;
class AsyncOperation;
struct RoutineTask;

enum class WaitKind : std::uint8_t { None, Frame, GameTime, RealTime, Until, FixedStep, EndOfFrame, Task };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;           // GameTime / RealTime
    std::int64_t frame = 0;     // Frame: resume when frameCount > frame
    std::int64_t fixedStep = 0; // FixedStep: resume when the fixed step count > this
    std::function<bool()> pred; // Until
    std::weak_ptr<RoutineTask> task;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Handle continuation;
        RoutineTask* task = nullptr;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }

    // Awaiting a routine from a routine runs it inline as part of the caller.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

    Handle Release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// The engine's record of one started routine.
struct RoutineTask {
    Routine::Handle root;
    Routine::Handle current;
    WaitState wait;
    Ref<Component> owner;
    std::string name;
    std::uint64_t id = 0;
    bool finished = false;
    bool resuming = false;
    ~RoutineTask() {
        if (root) root.destroy();
    }
};

// Handle on a started routine (StopCoroutine, or co_await to wait for its end).
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<RoutineTask> t) : task_(std::move(t)) {}
    bool IsRunning() const {
        auto t = task_.lock();
        return t && !t->finished;
    }
    const std::weak_ptr<RoutineTask>& Task() const { return task_; }

    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    std::weak_ptr<RoutineTask> task_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> pred;
    bool await_ready() const { return !pred(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await on an asynchronous operation waits until it is done.
WaitUntil operator co_await(const std::shared_ptr<AsyncOperation>& op);

}  // namespace engine

/*
 * Suspends routines: each awaitable writes what it waits for into the WaitState of the running
 * task, along with the handle to resume. Nested routines share their caller's task, so one record
 * describes the whole chain. Control passes into a child and back to its parent by returning
 * coroutine handles, without going through the engine.
 */
#include "engine/core/Routine.h"

#include "engine/core/AsyncOperation.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
// Makes h, the innermost suspended routine, the one to resume. Fields left from earlier waits are
// not cleared, so kind must be set with each wait to tell which of them count.
WaitState& WaitOf(Routine::Handle h) {
    RoutineTask* t = h.promise().task;
    t->current = h;
    return t->wait;
}
}  // namespace

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        p.task->current = p.continuation;
        // Returning the parent's handle resumes it directly, without deepening the stack. A root
        // routine has no continuation, and the no-op handle returns control to whoever resumed it.
        return p.continuation;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& child = h_.promise();
    child.continuation = parent;
    // The child must know the task before it runs, since its own waits reach the record through
    // this pointer.
    child.task = parent.promise().task;
    child.task->current = h_;
    return h_;
}

void Routine::await_resume() {
    // An exception that escaped the child was stored in its promise and surfaces here, at the
    // parent's co_await.
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

void Coroutine::await_suspend(Routine::Handle h) const {
    WaitState& w = WaitOf(h);
    w.kind = WaitKind::Task;
    w.task = task_;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    WaitState& w = WaitOf(h);
    w.kind = WaitKind::Frame;
    w.frame = Engine::Current().clock.frameCount;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    WaitState& w = WaitOf(h);
    w.kind = WaitKind::GameTime;
    // An absolute deadline: at time 12 a wait of 1.5 seconds stores 13.5.
    w.until = Engine::Current().clock.time + double(seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    WaitState& w = WaitOf(h);
    w.kind = WaitKind::RealTime;
    w.until = Engine::Current().clock.realtime + double(seconds);
}

void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    WaitState& w = WaitOf(h);
    w.kind = WaitKind::FixedStep;
    w.fixedStep = Engine::Current().clock.fixedStepCount;
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    WaitState& w = WaitOf(h);
    w.kind = WaitKind::EndOfFrame;
    w.frame = Engine::Current().clock.frameCount;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    WaitState& w = WaitOf(h);
    w.kind = WaitKind::Until;
    w.frame = Engine::Current().clock.frameCount;
    w.pred = pred;
}

void WaitWhile::await_suspend(Routine::Handle h) const {
    WaitState& w = WaitOf(h);
    w.kind = WaitKind::Until;
    w.frame = Engine::Current().clock.frameCount;
    // Stored as an Until wait with the test negated, so both forms share one kind.
    w.pred = [p = pred] { return !p(); };
}

WaitUntil operator co_await(const std::shared_ptr<AsyncOperation>& op) {
    // A null operation counts as done, so the await does not suspend. The captured pointer keeps
    // the operation alive while the predicate exists.
    return WaitUntil{[op] { return !op || op->isDone(); }};
}

}  // namespace engine

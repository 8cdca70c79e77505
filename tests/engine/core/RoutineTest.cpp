/*
 * Drives coroutines one frame at a time and checks when they resume, what stops them and what
 * releases a waiting one. The routines live on a component and leave traces in its log or counter.
 * Each test starts them, advances the engine by frames or seconds, and then reads those traces
 * together with the engine's count of running routines.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Host : public Component {
public:
    std::vector<std::string> log;
    // Raised by Forever and waited on by Steps, so running both on one host would let Steps go on
    // by itself.
    int counter = 0;

    // Passes through each kind of wait in turn: a frame, game time, a condition and a nested
    // routine.
    Routine Steps() {
        log.push_back("start f" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
        log.push_back("next f" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{1.0f};
        log.push_back("after 1s");
        co_await WaitUntil{[this] { return counter >= 3; }};
        log.push_back("counter");
        co_await Child();
        log.push_back("child done");
    }
    Routine Child() {
        log.push_back("child");
        co_await NextFrame{};
        log.push_back("child resumed");
    }
    Routine Forever() {
        for (;;) {
            ++counter;
            co_await NextFrame{};
        }
    }
    // The wait comes first so that the exception is thrown while a frame resumes the routine, not
    // inside StartCoroutine.
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
    }
};

class RoutineTest : public testsupport::EngineTest {
protected:
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, RunsToItsFirstWaitThenResumesOnTheClock) {
    e.Frame();
    host->StartCoroutine(host->Steps(), "Steps");
    // The log is filled before another frame runs, so starting a routine runs it up to its first
    // wait.
    EXPECT_EQ(host->log, (std::vector<std::string>{"start f1"}));
    e.Frame();
    EXPECT_EQ(host->log.back(), "next f2");
    // 0.98 s and then 0.05 s more put the one-second mark between the two checks.
    Seconds(0.98);
    EXPECT_EQ(host->log.back(), "next f2");
    Seconds(0.05);
    EXPECT_EQ(host->log.back(), "after 1s");
    host->counter = 3;
    e.Frame();
    EXPECT_EQ(host->log.back(), "child");  // the nested routine runs inline up to its own wait
    e.Frame();
    // The child's end and the rest of its parent both run within this frame.
    EXPECT_EQ(host->log.back(), "child done");
    EXPECT_EQ(e.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, StoppedByDeactivationAndDestructionButNotByDisabling) {
    host->StartCoroutine(host->Forever(), "Forever");
    e.RunFrames(3);
    int before = host->counter;
    host->SetEnabled(false);
    e.RunFrames(3);
    // Disabling the component leaves the routine running, one count per frame.
    EXPECT_EQ(host->counter, before + 3);
    host->gameObject()->SetActive(false);
    e.RunFrames(3);
    EXPECT_EQ(host->counter, before + 3);
    EXPECT_EQ(e.RunningRoutineCount(), 0u);

    host->gameObject()->SetActive(true);
    host->SetEnabled(true);
    Coroutine c = host->StartCoroutine(host->Forever(), "Forever");
    EXPECT_TRUE(c.IsRunning());
    // Matches the name given when the routine was started.
    host->StopCoroutine("Forever");
    EXPECT_FALSE(c.IsRunning());
    host->StartCoroutine(host->Forever());
    Destroy(host->gameObject());
    e.RunFrames(2);
    EXPECT_EQ(e.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
    host->StartCoroutine(host->Throws(), "Throws");
    e.RunFrames(3);
    EXPECT_EQ(e.RunningRoutineCount(), 0u);
    // The log entry joins the routine's name with the exception text.
    EXPECT_TRUE(ConsoleHas("routine 'Throws': routine broke"));
}

TEST_F(RoutineTest, WaitsForAnotherRoutineAndForAnOperation) {
    auto op = std::make_shared<AsyncOperation>();
    bool sawOp = false, sawOther = false;
    struct Waiter : Component {
        Routine WaitOp(std::shared_ptr<AsyncOperation> o, bool* flag) {
            co_await o;
            *flag = true;
        }
        Routine WaitOther(Coroutine other, bool* flag) {
            co_await other;
            *flag = true;
        }
    };
    auto* w = host->gameObject()->AddComponent<Waiter>();
    // Forever does not end by itself, so only stopping it can release the routine that waits for
    // it.
    Coroutine child = host->StartCoroutine(host->Forever());
    w->StartCoroutine(w->WaitOp(op, &sawOp));
    w->StartCoroutine(w->WaitOther(child, &sawOther));
    e.RunFrames(5);
    EXPECT_FALSE(sawOp);
    EXPECT_FALSE(sawOther);
    op->Complete();
    // A stopped routine counts as finished for its waiter. The routines on w belong to another
    // component and keep running.
    host->StopAllCoroutines();
    e.RunFrames(1);
    EXPECT_TRUE(sawOp);
    EXPECT_TRUE(sawOther);
}

}  // namespace

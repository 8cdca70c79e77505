/*
 * Tests delayed and repeating calls on a component and a timer whose callback runs on another
 * thread. Engine time moves only as the tests step frames of 1/60 s, so the moment of each call
 * can be predicted. Delayed calls follow game time and stop with it, while the timer carries on
 * through a pause.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/PeriodicTimer.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Host : public Component {
public:
    // Each entry holds what was called and the game time at that moment.
    std::vector<std::pair<std::string, double>> log;
    void Note(const std::string& what) { log.emplace_back(what, Time::timeAsDouble()); }
    void Ping() { Note("Ping"); }
};

class TimedCallsTest : public testsupport::EngineTest {
protected:
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

TEST_F(TimedCallsTest, InvokeRunsOnceInTheFirstFrameThatReachesItsTime) {
    host->Invoke("Ping", 0.5f, &Host::Ping);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    e.RunFrames(29);  // 0.483 s
    EXPECT_TRUE(host->log.empty());
    e.RunFrames(1);  // 0.5 s
    ASSERT_EQ(host->log.size(), 1u);
    EXPECT_NEAR(host->log[0].second, 0.5, 1e-6);
    EXPECT_FALSE(host->IsInvoking("Ping"));
    Seconds(2);
    EXPECT_EQ(host->log.size(), 1u);
}

TEST_F(TimedCallsTest, RepeatingCallsKeepTheirRateAndCancelByName) {
    host->InvokeRepeating("Ping", 1.0f, 1.0f, &Host::Ping);
    host->Invoke("Other", 10.0f, [this] { host->Note("Other"); });
    Seconds(3.5);
    // Calls fall due at 1, 2 and 3 s; the fourth would come at 4.
    ASSERT_EQ(host->log.size(), 3u);
    // Each call may be late by up to one frame, but the lateness must not add up from call to
    // call.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(host->log[i].second, i + 1.0, 1.0 / 60 + 1e-6);
    host->CancelInvoke("Ping");
    EXPECT_FALSE(host->IsInvoking("Ping"));
    EXPECT_TRUE(host->IsInvoking("Other"));
    Seconds(3);
    EXPECT_EQ(host->log.size(), 3u);
    // Without a name it cancels what is left, here the call due at 10 s.
    host->CancelInvoke();
    EXPECT_FALSE(host->IsInvoking());
}

TEST_F(TimedCallsTest, PausedTimeHoldsCallsAndDestroyCancelsThem) {
    host->Invoke("Ping", 0.2f, &Host::Ping);
    Time::SetTimeScale(0);
    // 60 frames would be a full second, five times the delay, if game time were moving.
    e.RunFrames(60);
    EXPECT_TRUE(host->log.empty());
    Time::SetTimeScale(1);
    Seconds(0.25);
    EXPECT_EQ(host->log.size(), 1u);

    int calls = 0;
    host->Invoke("Late", 0.1f, [&calls] { ++calls; });
    // Destroyed before the 0.1 s are up, so the call must be dropped and not left pending.
    Destroy(host->gameObject());
    Seconds(0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(e.PendingInvokeCount(), 0u);
}

TEST_F(TimedCallsTest, ACallAddedByACallWaitsForTheNextFrame) {
    int frameOfSecond = -1;
    host->Invoke("First", 0, [&] { host->Invoke("Second", 0, [&] { frameOfSecond = int(Time::frameCount()); }); });
    e.Frame();
    // Second has no delay either, but runs in frame 2. Otherwise a call that keeps adding itself
    // could hold up a frame for ever.
    EXPECT_EQ(frameOfSecond, -1);
    e.Frame();
    EXPECT_EQ(frameOfSecond, 2);
}

TEST_F(TimedCallsTest, PeriodicTimerCallsBackOnAnotherThreadOnTheEngineClock) {
    std::atomic<int> ticks{0};
    // Starts true and can only be cleared, so a single tick on the main thread is enough to fail
    // the test.
    std::atomic<bool> otherThread{true};
    const auto mainThread = std::this_thread::get_id();
    PeriodicTimer timer([&] {
        if (std::this_thread::get_id() == mainThread) otherThread = false;
        ++ticks;
    }, 1000, 1000);
    e.RunFrames(59);
    EXPECT_EQ(ticks.load(), 0);
    e.RunFrames(1);
    EXPECT_EQ(ticks.load(), 1);  // headless: the callback has finished before the frame goes on
    Seconds(2.0);
    EXPECT_EQ(ticks.load(), 3);
    EXPECT_TRUE(otherThread.load());
    // Real time, not game time: a pause does not stop it.
    Time::SetTimeScale(0);
    // One frame more than a second, so that rounding can't leave the fourth tick just out of
    // reach.
    e.RunFrames(61);
    EXPECT_EQ(ticks.load(), 4);
    Time::SetTimeScale(1);
    // No due time and no period: the timer rests but can be started again, as the next change
    // shows.
    timer.Change(PeriodicTimer::Infinite, PeriodicTimer::Infinite);
    Seconds(3);
    EXPECT_EQ(ticks.load(), 4);
    timer.Change(500, -1);  // once
    Seconds(3);
    EXPECT_EQ(ticks.load(), 5);
    timer.Dispose();
    EXPECT_FALSE(timer.active());
}

TEST_F(TimedCallsTest, ATimerThatThrowsIsLoggedAndKeepsTicking) {
    std::atomic<int> ticks{0};
    PeriodicTimer timer([&] {
        ++ticks;
        throw std::runtime_error("bad tick");
    }, 0, 100);
    Seconds(0.35);
    // With a first tick at 0 and a period of 100 ms, ticks fall at 0, 100, 200 and 300. Three or
    // more show that a throw doesn't end the timer.
    EXPECT_GE(ticks.load(), 3);
    EXPECT_TRUE(ConsoleHas("bad tick"));
}

}  // namespace

// The event manager: which event of each kind is offered and in what order, the stored places, the
// one-second clock with pause, penalties and game over, and the damage booked against a run.
#include <gtest/gtest.h>

#include "EventFixture.h"

namespace {

using namespace eventtest;

class GameEventManagerTest : public EventTest {};

TEST_F(GameEventManagerTest, EventsOfAKindAreOfferedInIndexOrderAndComeRoundAgain) {
    Begin();
    std::vector<GameObject*> hills;
    // The indices come unsorted and hold 1 twice, so both the sorting and the order of equal
    // indices are put to the test. hills keeps the order of adding: hills[4] has index 0, while
    // hills[1] and hills[3] share index 1.
    for (int index : {3, 1, 2, 1, 0}) hills.push_back(AddEvent(GameMode::HILLCLIMBING, index, 0).root);
    std::vector<GameObject*> races;
    for (int index : {0, 1, 2, 3}) races.push_back(AddEvent(GameMode::RACING, index, 0).root);
    AddEvent(GameMode::ROCKCLIMBING, 0, 0);
    Finish();

    // Index 0, then the two 1s in child order, then 2 and 3; after the last, the first again.
    const std::vector<GameObject*> expected{hills[4], hills[1], hills[3], hills[2], hills[0], hills[4]};
    // Six steps over five events, so the last step proves the return to the first.
    for (std::size_t step = 0; step < expected.size(); ++step) {
        EXPECT_EQ(manager->GetEventTransform(GameMode::HILLCLIMBING), expected[step]) << "step " << step;
        for (GameObject* h : hills) EXPECT_EQ(Shown(h), h == expected[step]) << "only the offered one shows";
        // The label counts from 1: step 4 reads "5/5" and step 5, back at the first event, "1/5".
        EXPECT_EQ(manager->GetHillClimbingIndex(), std::to_string(step % 5 + 1) + "/5");
        // No advance follows the last check. Five advances take the place from 0 through 4 and
        // back to 0, which is the value expected in the store below.
        if (step + 1 < expected.size()) manager->SetCurrentEvents(GameMode::HILLCLIMBING);
    }
    EXPECT_EQ(DB::LoadInt("Hill7"), 0);
    // The other kinds keep their place.
    EXPECT_EQ(manager->GetEventTransform(GameMode::RACING), races[0]);
    // One advance moves the place from 0 to 1. The label shows it counted from 1, the store
    // counted from 0.
    manager->SetCurrentEvents(GameMode::RACING);
    EXPECT_EQ(manager->GetRacingIndex(), "2/4");
    EXPECT_EQ(DB::LoadInt("Racing7"), 1);
    EXPECT_EQ(DB::LoadInt("Hill7"), 0);
}

TEST_F(GameEventManagerTest, AStoredPlacePastTheListOffersTheFirstEvent) {
    // Both places lie outside their lists: 9 with two hill climbs, and -3 with a single rock
    // climb. They are saved before the scene is built, so the manager meets them when it starts.
    DB::SaveInt(9, "Hill7");
    DB::SaveInt(-3, "Rock7");
    Begin();
    Built first = AddEvent(GameMode::HILLCLIMBING, 0, 0);
    Built second = AddEvent(GameMode::HILLCLIMBING, 1, 0);
    Built rock = AddEvent(GameMode::ROCKCLIMBING, 0, 0);
    Finish();
    EXPECT_EQ(manager->GetEventTransform(GameMode::HILLCLIMBING), first.root);
    EXPECT_TRUE(Shown(first.root));
    EXPECT_FALSE(Shown(second.root));
    EXPECT_EQ(manager->GetEventTransform(GameMode::ROCKCLIMBING), rock.root);
    EXPECT_TRUE(ConsoleHas("stored Hill7 = 9 is outside the map's 2 hill-climbing events")) << console.size();
    // The advance counts from the corrected place: 0 goes to 1, the second event. Counting on from
    // the stored 9 would not lead there in the same way.
    manager->SetCurrentEvents(GameMode::HILLCLIMBING);
    EXPECT_EQ(manager->GetEventTransform(GameMode::HILLCLIMBING), second.root);
    // A kind the map has none of offers nothing, and asking for it is safe.
    EXPECT_EQ(manager->GetEventTransform(GameMode::RACING), nullptr);
    EXPECT_EQ(manager->GetEventMode(GameMode::RACING), nullptr);
    // Advancing an empty list must not divide by its length or index into it; the label then reads
    // place 1 of 0.
    manager->SetCurrentEvents(GameMode::RACING);
    EXPECT_EQ(manager->GetRacingIndex(), "1/0");
}

// Runs one race with a ten-second limit. SetUp leaves the event started but the clock still
// waiting for the time start gate, so each test decides when the countdown begins.
class ClockTest : public EventTest {
  protected:
    void SetUp() override {
        Begin();
        Figures f;
        f.timeLimit = 10;
        race = AddEvent(GameMode::RACING, 0, 0, f);
        Finish();
        // Notes the engine time of each game over, so the tests can check both how many there were
        // and how long after the gate they came.
        c1 = GameEventManager::onGameOver.Subscribe([this] { gameOverAt.push_back(e.clock.time); });
        StartEvent(race);
    }
    // The clock starts when the car passes the time start gate; the time it started.
    double PassTheGate() {
        // The car is put straight into the gate, and frames run until the manager reports its
        // clock active, for at most a second.
        car->transform()->SetPosition(race.timeStart->transform()->position());
        EXPECT_TRUE(e.RunUntil([&] { return manager->TimerisActive; }, 1));
        // Read in the frame the clock started and before any other frame runs, so later times can
        // be measured from it to within a few hundredths.
        double t = e.clock.time;
        car->transform()->SetPosition(kAway);
        return t;
    }
    // Seconds shown on the clock, every frame it changes.
    std::vector<std::string> Watch(double seconds) {
        // Holds changes only: a text that stays for sixty frames gives one entry. A hidden label
        // is noted as "-", which tells it apart from an empty text.
        std::vector<std::string> seen;
        const double end = e.clock.time + seconds;
        while (e.clock.time < end) {
            Frames(1);
            std::string now = Shown(timeView->timeViewLb->gameObject()) ? timeView->timeViewLb->text() : "-";
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        }
        return seen;
    }
    Built race;
    std::vector<double> gameOverAt;
    // Ends the subscription together with the fixture, since the event is static and the callback
    // writes into this object.
    engine::ScopedConnection c1;
};

TEST_F(ClockTest, TenSecondsCountDownToNothingAndTheGameOverFollowsOneTickLater) {
    EXPECT_EQ(manager->currentTime, 10) << "loaded at the start, not yet running";
    EXPECT_FALSE(manager->TimerisActive);
    // Three seconds without passing the gate must cost nothing.
    Seconds(3);
    EXPECT_EQ(manager->currentTime, 10);
    double started = PassTheGate();
    // Twelve seconds cover the ten ticks down to 0 and the eleventh that ends the run. The label
    // is hidden before the first tick and again at 0, so neither "10" nor "0" appears in the list.
    auto seen = Watch(12);
    EXPECT_EQ(seen, (std::vector<std::string>{"-", "9", "8", "7", "6", "5", "4", "3", "2", "1", "-"}));
    ASSERT_EQ(gameOverAt.size(), 1u);
    // The tick at 10 seconds brings the time to 0, and the one at 11 finds it there and raises the
    // game over.
    EXPECT_NEAR(gameOverAt[0] - started, 11, 0.05);
    EXPECT_TRUE(Shown(gameOver->gameoverPanel));
    EXPECT_FALSE(manager->TimerisActive);
    EXPECT_TRUE(manager->eventisActive) << "a time-out leaves the event to restart or exit";
}

TEST_F(ClockTest, PauseStopsTheClockAndContinueStartsItAgain) {
    PassTheGate();
    // Three whole ticks fit into 3.5 seconds, 10 to 7, and stopping between two ticks keeps the
    // check clear of a frame boundary.
    Seconds(3.5);
    EXPECT_EQ(manager->currentTime, 7);
    manager->On_Pause();
    EXPECT_TRUE(Shown(pause->pausePanelObject));
    EXPECT_TRUE(Shown(pause->EventButton)) << "an event runs: it can be left";
    Seconds(5);
    EXPECT_EQ(manager->currentTime, 7);
    manager->On_Continue();
    EXPECT_FALSE(Shown(pause->pausePanelObject));
    // Two ticks, 7 to 5. The extra 0.05 leaves room for a tick that falls on the whole second.
    Seconds(2.05);
    EXPECT_EQ(manager->currentTime, 5);
    // The settings stop it the same way.
    manager->On_Setting();
    Seconds(3);
    EXPECT_EQ(manager->currentTime, 5);
    manager->On_Continue();
    Seconds(1.05);
    EXPECT_EQ(manager->currentTime, 4);
}

// Continue may only resume a clock that was running when the pause came. Here the gate was not
// passed yet, so the time has to stay at its full 10.
TEST_F(ClockTest, ContinueAfterAPauseWithoutARunningClockDoesNotStartIt) {
    manager->On_Pause();
    manager->On_Continue();
    Seconds(3);
    EXPECT_FALSE(manager->TimerisActive);
    EXPECT_EQ(manager->currentTime, 10);
    manager->On_Exit();
    manager->On_Pause();
    EXPECT_FALSE(Shown(pause->EventButton)) << "no event runs after an exit";
}

TEST_F(ClockTest, APenaltyLargerThanTheTimeLeftEndsTheRunAtTheNextTick) {
    double started = PassTheGate();
    Seconds(3.5);
    // Seven seconds are left, so 30 would lead to -23. The time stops at 0, while the penalty is
    // still booked in full.
    manager->SetPenalty(30);
    EXPECT_EQ(manager->currentTime, 0);
    EXPECT_EQ(manager->penaltySeconds(), 30);
    ASSERT_TRUE(e.RunUntil([&] { return !gameOverAt.empty(); }, 2));
    // The penalty itself ends nothing. The tick at 4 seconds finds 0 left and raises the game
    // over, so it comes half a second after the penalty.
    EXPECT_NEAR(gameOverAt[0] - started, 4, 0.05);
}

TEST_F(ClockTest, DamageCountsOnlyWhileTheClockRuns) {
    auto popups = [] { return engine::FindObjectsOfType<ShowDamageItem>().size(); };
    DamageSystem::CarOnDamage.Raise(7, "Damage");  // before the time start gate
    EXPECT_EQ(race.mode->damageAmount, 0);
    EXPECT_EQ(popups(), 0u);
    PassTheGate();
    DamageSystem::CarOnDamage.Raise(7, "Damage");
    // Only the "Damage" key is booked: the total stays at 7 and does not become 11, and no second
    // popup appears.
    DamageSystem::CarOnDamage.Raise(4, "Scratch");  // not a damage key
    EXPECT_EQ(race.mode->damageAmount, 7);
    Frames(1);
    auto shown = engine::FindObjectsOfType<ShowDamageItem>();
    ASSERT_EQ(shown.size(), 1u);
    // The popup shows the cost, not the damage: 7 times 3 is 21, padded to three digits behind a
    // minus sign. The mode keeps the plain 7.
    EXPECT_EQ(shown[0]->priceLB->text(), "-021") << "the race's multiplier 3 times 7";
    Seconds(1.3);
    EXPECT_EQ(popups(), 0u) << "each popup goes by itself";
    // Passing the finish stops the clock, which closes the booking as well. Otherwise the 9 raised
    // next would make the total 16.
    Pass(race.finish);
    EXPECT_FALSE(manager->TimerisActive);
    DamageSystem::CarOnDamage.Raise(9, "Damage");  // after the finish
    EXPECT_EQ(race.mode->damageAmount, 7) << "nothing more is booked once the clock stopped";
}

}  // namespace

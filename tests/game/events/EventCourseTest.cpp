// An event's course as the car drives it: the start marker and its question, the time start gate,
// the checkpoints in order, the finish, restart, exit and cancelling.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "engine/physics/Collider.h"

namespace {

using namespace eventtest;

class EventCourseTest : public EventTest {
  protected:
    // Builds one event of each kind: hill climb at x 0, rock climb at 100, race at 200. The
    // checkpoints go to the kind under test, and a hill climb gets none whatever the count.
    // withCheckPoints matters for a rock climb alone.
    void Build(GameMode kind, int checkpoints, bool withCheckPoints = true) {
        Begin();
        hill = AddEvent(GameMode::HILLCLIMBING, 0, 0);
        rock = AddEvent(GameMode::ROCKCLIMBING, 0, kind == GameMode::ROCKCLIMBING ? checkpoints : 0,
                        Figures{}, kind != GameMode::ROCKCLIMBING || withCheckPoints);
        race = AddEvent(GameMode::RACING, 0, kind == GameMode::RACING ? checkpoints : 0);
        Finish();
        finishes = 0;
        // Subscribed once the scene is awake; the connection is a member, so it lasts as long as
        // the fixture.
        c = OnFinishTrigger::finishTrigger.Subscribe([this](GameMode) { ++finishes; });
    }
    Built& Of(GameMode kind) {
        return kind == GameMode::RACING ? race : kind == GameMode::ROCKCLIMBING ? rock : hill;
    }
    Built hill, rock, race;
    int finishes = 0;
    engine::ScopedConnection c;
};

TEST_F(EventCourseTest, StartingAsksFirstThenNarrowsTheMapAndPutsTheCarAtTheStart) {
    Build(GameMode::RACING, 2);
    int starts = 0;
    std::vector<bool> panel;
    engine::ScopedConnection s1 = OnStartTrigger::startTrigger.Subscribe([&](GameMode m) {
        EXPECT_EQ(m, GameMode::RACING);
        ++starts;
    });
    engine::ScopedConnection s2 =
        OnStartTrigger::On_EventPanelActive.Subscribe([&](bool a) { panel.push_back(a); });
    // Before an event starts, its marker is on the map and its gates are hidden.
    EXPECT_TRUE(Shown(race.marker));
    EXPECT_FALSE(Shown(race.finish));
    EXPECT_FALSE(Shown(race.timeStart));

    Pass(race.marker);
    EXPECT_TRUE(Shown(popup->Body));
    // The map has a single race, and 60 is the default time limit from Figures.
    EXPECT_EQ(TextOf(view->EventNoLB), "1/1");
    EXPECT_EQ(TextOf(view->LBTimeOut), "60");
    EXPECT_TRUE(body->isKinematic()) << "the car waits for the answer";
    // The panel event says false when the question opens and true when it is answered.
    EXPECT_EQ(panel, std::vector<bool>{false});
    EXPECT_EQ(starts, 0);
    Pass(race.marker);  // driving in again while asked changes nothing
    EXPECT_EQ(panel, std::vector<bool>{false});

    popup->OnClickStartEvent();
    EXPECT_FALSE(Shown(popup->Body));
    EXPECT_EQ(panel, (std::vector<bool>{false, true}));
    // The start is looked for one frame after the click, not directly after it.
    Frames(1);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(manager->eventisActive);
    EXPECT_FALSE(Shown(hill.root));
    EXPECT_FALSE(Shown(rock.root));
    EXPECT_FALSE(Shown(race.marker));
    EXPECT_TRUE(Shown(race.finish));
    EXPECT_TRUE(Shown(race.timeStart));
    EXPECT_TRUE(Shown(race.checkpoints[0]));
    // For the race this is {200, 0, 10}. The same place is stored under "Car", so it is also the
    // first respawn point.
    EXPECT_EQ(car->transform()->position(), race.startPosition->transform()->position());
    EXPECT_EQ(Stored("Car"), race.startPosition->transform()->position());
    // The full limit is set at the start, but the clock stands still until the time start gate.
    EXPECT_EQ(manager->currentTime, 60);
    EXPECT_FALSE(manager->TimerisActive);
    Frames(5);
    EXPECT_EQ(starts, 1) << "announced once";

    // Leaving the event shows every kind's marker again and stops everything.
    manager->On_Exit();
    EXPECT_TRUE(Shown(hill.root));
    EXPECT_TRUE(Shown(rock.root));
    EXPECT_TRUE(Shown(race.marker));
    EXPECT_FALSE(Shown(race.finish));
    EXPECT_FALSE(manager->eventisActive);
}

TEST_F(EventCourseTest, ACancelledQuestionStaysSilentForFifteenSeconds) {
    Build(GameMode::HILLCLIMBING, 0);
    Pass(hill.marker);
    ASSERT_TRUE(Shown(popup->Body));
    popup->OnClickCancelEvent();
    EXPECT_FALSE(Shown(popup->Body));
    // The car is checked two frames after the cancel, since its release need not be immediate.
    Frames(2);
    EXPECT_FALSE(body->isKinematic()) << "the car goes again";
    Pass(hill.marker);
    EXPECT_FALSE(Shown(popup->Body));
    // Each Pass() takes 0.2 s. After the two frames and the first retry, this wait brings the next
    // try to about 14.2 s after the cancel, still too early. The last try begins at about 15.4 s.
    Seconds(14);
    Pass(hill.marker);
    EXPECT_FALSE(Shown(popup->Body));
    Seconds(1);
    Pass(hill.marker);
    EXPECT_TRUE(Shown(popup->Body)) << "asked again after fifteen seconds";
    EXPECT_FALSE(manager->eventisActive);
}

TEST_F(EventCourseTest, ARaceFinishCountsFromTheTimeStartGateAndCheckpointsCountOnlyInOrder) {
    Build(GameMode::RACING, 3);
    StartEvent(race);
    Pass(race.checkpoints[0]);
    EXPECT_EQ(Look(race, 0), "waiting") << "no checkpoint counts before the clock runs";
    Pass(race.timeStart);
    ASSERT_TRUE(manager->TimerisActive);
    Pass(race.checkpoints[1]);  // out of order
    EXPECT_EQ(Look(race, 1), "waiting");
    // A checkpoint taken out of order must not move the respawn point either.
    EXPECT_EQ(Stored("Car"), race.startPosition->transform()->position());
    Pass(race.checkpoints[0]);
    EXPECT_EQ(Look(race, 0), "passed");
    // Child 0 of a checkpoint is its Respawn object, two units beyond the gate, here {200, 0, 32}.
    EXPECT_EQ(Stored("Car"), race.checkpoints[0]->transform()->GetChild(0)->position());
    // Skipping the rest, the finish still counts.
    Pass(race.finish);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(manager->TimerisActive);
    EXPECT_TRUE(Shown(success->Body));
}

TEST_F(EventCourseTest, ARockClimbFinishWaitsForTheLastCheckpoint) {
    Build(GameMode::ROCKCLIMBING, 3);
    StartEvent(rock);
    Pass(rock.timeStart);
    Pass(rock.checkpoints[0]);
    Pass(rock.checkpoints[1]);
    // Two of three checkpoints are passed, so this finish is ignored, where a race would accept
    // it. The same gate counts once the third is done.
    Pass(rock.finish);
    EXPECT_EQ(finishes, 0);
    Pass(rock.checkpoints[2]);
    Pass(rock.finish);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(Look(rock, 2), "passed");
}

TEST_F(EventCourseTest, ARockClimbWithoutCheckpointsCanFinishAtOnceAndAgainAfterARestart) {
    // The CheckPoints object is there but has no children, so no checkpoint holds the finish back.
    Build(GameMode::ROCKCLIMBING, 0);
    StartEvent(rock);
    Pass(rock.timeStart);
    Pass(rock.finish);
    EXPECT_EQ(finishes, 1);
    // A restart here is followed by On_Continue() and a frame before the car drives on. It also
    // stops the clock, so the gate has to be passed again.
    manager->On_Restart();
    manager->On_Continue();
    Frames(1);
    Pass(rock.timeStart);
    Pass(rock.finish);
    EXPECT_EQ(finishes, 2);
}

TEST_F(EventCourseTest, RestartPutsTheCarBackAndTheFirstCheckpointIsDueAgain) {
    Build(GameMode::ROCKCLIMBING, 3);
    StartEvent(rock);
    Pass(rock.timeStart);
    Pass(rock.checkpoints[0]);
    Pass(rock.checkpoints[1]);
    // The clock starts within the first Pass(), so about 3.6 s have run by now and three whole
    // seconds are gone from 60.
    Seconds(3);
    EXPECT_EQ(manager->currentTime, 57);
    manager->On_Restart();
    manager->On_Continue();
    Frames(1);
    const Vector3 start = rock.startPosition->transform()->position();
    EXPECT_EQ(car->transform()->position(), start);
    // The respawn point of the second checkpoint is dropped as well.
    EXPECT_EQ(Stored("Car"), start);
    EXPECT_EQ(Look(rock, 0), "waiting");
    EXPECT_EQ(Look(rock, 1), "waiting");
    EXPECT_EQ(manager->currentTime, 60);
    EXPECT_FALSE(manager->TimerisActive) << "until the time start gate again";
    EXPECT_TRUE(manager->eventisActive);
    Pass(rock.timeStart);
    // The second checkpoint had been passed before the restart. It must wait now, which shows that
    // the order begins again at the first.
    Pass(rock.checkpoints[1]);
    EXPECT_EQ(Look(rock, 1), "waiting") << "the first is due";
    Pass(rock.checkpoints[0]);
    EXPECT_EQ(Look(rock, 0), "passed");
}

TEST_F(EventCourseTest, ANextLevelThatComesRoundToTheSameEventRunsItFromScratch) {
    Build(GameMode::ROCKCLIMBING, 2);
    StartEvent(rock);
    Pass(rock.timeStart);
    Pass(rock.checkpoints[0]);
    Pass(rock.checkpoints[1]);
    Pass(rock.finish);
    ASSERT_EQ(finishes, 1);
    // The run takes about a second, so far more than the 20 seconds needed for the time star are
    // left, and there is no damage.
    EXPECT_EQ(success->success.star, Vardo::Star::THREE);
    // With one rock climb on the map, the next level is the same event again, so its old progress
    // must not carry over.
    manager->On_NextLevel();
    manager->On_Continue();
    Seconds(16);  // the marker can ask again
    EXPECT_EQ(manager->GetEventTransform(GameMode::ROCKCLIMBING), rock.root) << "the only rock climb";
    EXPECT_TRUE(Shown(rock.marker));
    StartEvent(rock);
    Pass(rock.timeStart);
    // Less than 15 of the 60 seconds remain, below the 20 for the time star. The star for no
    // damage is still earned, which makes two.
    Seconds(45);  // too slow for the time star this time
    Pass(rock.checkpoints[0]);
    EXPECT_EQ(Look(rock, 0), "passed");
    Pass(rock.checkpoints[1]);
    Pass(rock.finish);
    ASSERT_EQ(finishes, 2);
    EXPECT_EQ(success->success.star, Vardo::Star::TWO);
}

TEST_F(EventCourseTest, TheFinishGrantsItsLevelAward) {
    Build(GameMode::HILLCLIMBING, 0);
    StartEvent(hill);
    Pass(hill.timeStart);
    Pass(hill.finish);
    EXPECT_EQ(finishes, 1);
    // The value comes from the LevelUP that AddEvent() puts on the finish gate; the id ends in the
    // event's x, 0 for the hill climb.
    EXPECT_FLOAT_EQ(DB::GetLevel().UpValue, 0.25f);
    EXPECT_EQ(DB::GetLevel().LastUpGuidID.value_or(""), "finish-0");
    Pass(hill.finish);
    EXPECT_EQ(finishes, 1) << "an unarmed finish does nothing";
}

}  // namespace

namespace {

using namespace eventtest;

class ConeTest : public EventTest {};

TEST_F(ConeTest, ACostsItsSecondsOnceUntilTheEventRestarts) {
    Begin();
    Figures f;
    f.collisionTime = 5;
    Built rock = AddEvent(GameMode::ROCKCLIMBING, 0, 0, f);
    // The slot stands at z 40, between the time start gate at 20 and the finish at 80. The cone
    // starts exactly on it, so the slot's position later tells whether the cone has moved or is
    // back.
    GameObject* slot = Child(Child(rock.root->transform()->Find("Props")->gameObject(), "Cones"), "Slot",
                             rock.root->transform()->position() + Vector3{0, 0, 40});
    GameObject* cone = Child(slot, "Cone", slot->transform()->position());
    auto* coneBody = cone->AddComponent<engine::Rigidbody>();
    coneBody->SetMass(3);
    // The map has no ground, so with gravity the cone would fall without being hit.
    coneBody->SetUseGravity(false);
    cone->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.8f, 0.5f});
    auto* coni = cone->AddComponent<Coni>();
    Finish();
    StartEvent(rock);
    Pass(rock.timeStart);
    Seconds(0.5);  // the car is let go after its respawn at the start
    // Drives the car into the cone from three units away. The gap between the two boxes is 1.25
    // units, and 8 units per second for 0.6 s covers 4.8. The speed is cleared before the car is
    // parked, or it would drift on. The cone's current position is used, so a second knock finds
    // it where the first one left it.
    auto knock = [&] {
        car->transform()->SetPosition(cone->transform()->position() + Vector3{0, 0, -3});
        body->SetVelocity({0, 0, 8});
        Seconds(0.6);
        body->SetVelocity({});
        car->transform()->SetPosition(kAway);
        Seconds(0.1);
    };
    knock();
    EXPECT_TRUE(coni->collion);
    EXPECT_EQ(manager->penaltySeconds(), 5);
    EXPECT_NE(cone->transform()->position(), slot->transform()->position()) << "knocked over";
    knock();
    EXPECT_EQ(manager->penaltySeconds(), 5) << "once";
    manager->On_Restart();
    manager->On_Continue();
    Frames(1);
    EXPECT_FALSE(coni->collion);
    EXPECT_EQ(cone->transform()->position(), slot->transform()->position()) << "stood back up";
    EXPECT_EQ(manager->currentTime, f.timeLimit);
    Seconds(0.5);
    knock();
    // 60 less 5 is 55.
    EXPECT_EQ(manager->currentTime, f.timeLimit - 5) << "the clock waits for the gate; the cone counts again";
}

}  // namespace

// The driving bot on a real car: it laps a route, wanders without one, and recovers when stuck.
#include <gtest/gtest.h>

#include "content/testtrack/TestTrack.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomInput.h"
#include "game/controls/DrivingBot.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Counts the frames in which the respawn key went down.
class RespawnKeyProbe : public Component {
  public:
    int presses = 0;
    void Update() override {
        if (Input::GetKeyDown(KeyCode::R)) ++presses;
    }
};

// Gives each test flat ground and a probe that counts respawn key presses independently of the
// bot's own counter. The tests place a car and spawn the bot, but don't hand the car over: the bot
// has to find it.
class DrivingBotTest : public testsupport::EngineTest {
  protected:
    DrivingBotTest() {
        content::BuildFlatGround(600);
        probe = GameObject::Create("Probe")->AddComponent<RespawnKeyProbe>();
    }
    VehicleController* Car(const Vector3& at, const Quaternion& facing = Quaternion::identity()) {
        GameObject* g = content::BuildTestCar(content::TestCarNames().front(), at, facing);
        // The bot lets go of a car whose CustomInput has isGarage set, and the component also
        // carries the axes into the car's input.
        g->AddComponent<CustomInput>();
        return g->GetComponent<VehicleController>();
    }
    DrivingBot* Bot() { return DrivingBot::Spawn()->GetComponent<DrivingBot>(); }
    void Wall(const Vector3& centre, const Vector3& size) {
        GameObject* w = GameObject::Create("Wall");
        w->transform()->SetPosition(centre);
        w->AddComponent<BoxCollider>()->SetSize(size);
    }

    RespawnKeyProbe* probe = nullptr;
};

TEST_F(DrivingBotTest, LapsTheMapsRoute) {
    auto* route = GameObject::Create("BotRoute")->AddComponent<BotRoute>();
    // A square with sides of 50 m. Five waypoints are more than its four corners, so the count
    // below is reached only if the bot starts the route over.
    route->waypoints = {{0, 0, 50}, {50, 0, 50}, {50, 0, 0}, {0, 0, 0}};
    VehicleController* car = Car({0, 0, 0});
    DrivingBot* bot = Bot();
    Seconds(90);
    EXPECT_EQ(bot->car(), car);
    EXPECT_GE(bot->waypointsReached(), 5) << "distance " << bot->distanceDriven();
    EXPECT_GT(bot->distanceDriven(), 200);
    EXPECT_EQ(bot->respawns(), 0);
    EXPECT_EQ(probe->presses, 0);
    EXPECT_TRUE(ConsoleHas("bot: driving"));
    EXPECT_TRUE(ConsoleHas("bot: waypoint 2 of 4"));
}

TEST_F(DrivingBotTest, WandersWhenTheMapListsNoRoute) {
    VehicleController* car = Car({0, 0, 0});
    DrivingBot* bot = Bot();
    Seconds(40);
    EXPECT_GT(bot->distanceDriven(), 60);
    Vector3 p = car->transform()->position();
    // The car starts at the origin, so this is its level distance from the start. The extra 30
    // leaves room to overshoot the radius before turning back.
    EXPECT_LT(std::sqrt(p.x * p.x + p.z * p.z), bot->wanderRadius + 30);
    EXPECT_TRUE(ConsoleHas("wandering"));
}

// True only when the differential of each axle and the one in the transmission are locking; a
// single open one is enough for false.
bool Locked(const VehicleController& car) {
    for (const Axle& a : car.axles)
        if (a.differential.type != DifferentialType::Locking) return false;
    return car.transmission.differential.type == DifferentialType::Locking;
}

TEST_F(DrivingBotTest, LocksTheDifferentialAndBacksOutBothWaysBeforeItAsksForARespawn) {
    VehicleController* car = Car({0, 0, 0});
    // Makes sure the car starts unlocked, so that the lock found later is the bot's doing.
    ASSERT_FALSE(Locked(*car));
    // Four walls box the car in: two across its path at z -3.5 and 3.5, two along its sides at x
    // -2 and 2. With no way out, the bot has to work through each recovery step before it
    // respawns.
    for (float z : {-3.5f, 3.5f}) Wall({0, 1, z}, {6, 2, 0.4f});
    for (float x : {-2.0f, 2.0f}) Wall({x, 1, 0}, {0.4f, 2, 7});
    DrivingBot* bot = Bot();
    ASSERT_TRUE(e.RunUntil([&] { return ConsoleHas("bot: stuck at"); }, 10));
    EXPECT_TRUE(ConsoleHas("low range and locked differential, backing out"));
    EXPECT_TRUE(Locked(*car));
    EXPECT_EQ(bot->respawns(), 0);
    ASSERT_EQ(bot->traps().size(), 1u);
    // The remembered trap must be where the car got stuck, within a metre.
    EXPECT_LT((bot->traps()[0] - car->transform()->position()).magnitude(), 1.0f);
    ASSERT_TRUE(e.RunUntil([&] { return bot->respawns() > 0; }, 15));
    EXPECT_TRUE(ConsoleHas("bot: still stuck, backing out the other way"));
    EXPECT_TRUE(ConsoleHas("bot: still stuck, forward again"));
    EXPECT_TRUE(ConsoleHas("bot: respawn (stuck)"));
    // Gives the key press time to reach the probe before the two counts are compared.
    Frames(2);
    EXPECT_EQ(probe->presses, bot->respawns());
}

TEST_F(DrivingBotTest, ItPassesWhereItGotStuckAFewMetresAside) {
    DrivingBot* bot = Bot();
    bot->RememberTrap({0, 0, 20});
    // This point is about 1.41 m from the first, near enough to be merged with it instead of
    // adding a second trap.
    bot->RememberTrap({1, 0, 21});  // the same place
    ASSERT_EQ(bot->traps().size(), 1u);
    // Taken from the bot so that the expected points follow its setting.
    const float d = bot->trapDetour;
    struct Case {
        Vector3 from, target, aim;
    } cases[] = {
        {{0, 0, 0}, {0, 3, 50}, {-d, 3, 20}},   // straight through it: round its left
        {{2, 0, 0}, {2, 0, 50}, {d, 0, 20}},    // passing just right of it: further right
        {{-2, 0, 0}, {-2, 0, 50}, {-d, 0, 20}}, // and left
        {{0, 0, 18}, {0, 0, 50}, {0, 0, 50}},   // beside it already
        {{10, 0, 0}, {10, 0, 50}, {10, 0, 50}}, // far enough off
        {{0, 0, 0}, {0, 0, 10}, {0, 0, 10}},    // the target comes first
    };
    for (const Case& c : cases) {
        // No car is needed, as the method works on the points alone. From (0, 0, 0) to (0, 3, 50)
        // the trap at z 20 is in the way, so the aim is (-d, 3, 20): beside the trap, at the
        // target's height. When no detour is needed the target comes back unchanged.
        Vector3 aim = bot->AroundTraps(c.from, c.target);
        EXPECT_LT((aim - c.aim).magnitude(), 0.01f) << "from " << c.from.x << ", " << c.from.z << ": " << aim.x
                                                    << ", " << aim.y << ", " << aim.z;
    }
}

TEST_F(DrivingBotTest, OnceClearItUnlocksTheDifferentialAgain) {
    auto* route = GameObject::Create("BotRoute")->AddComponent<BotRoute>();
    // One waypoint lies ahead and one behind, both 80 m off, so there is room to drive well clear
    // of the place where the car got stuck.
    route->waypoints = {{0, 0, 80}, {0, 0, -80}};
    VehicleController* car = Car({0, 0, 0});
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 4});
    wall->AddComponent<BoxCollider>()->SetSize({6, 2, 0.4f});
    DrivingBot* bot = Bot();
    ASSERT_TRUE(e.RunUntil([&] { return ConsoleHas("bot: stuck at"); }, 10));
    EXPECT_TRUE(Locked(*car));
    // The wall has done its work once the bot is stuck. Without it the car can get clear, and the
    // lock must come off with no respawn.
    Destroy(wall);
    ASSERT_TRUE(e.RunUntil([&] { return ConsoleHas("bot: clear, back to the usual range"); }, 30));
    EXPECT_FALSE(Locked(*car));
    EXPECT_EQ(bot->respawns(), 0);
}

TEST_F(DrivingBotTest, ACarOnItsRoofIsRespawned) {
    Car({0, 2, 0}, Quaternion::Euler(0, 0, 180));
    DrivingBot* bot = Bot();
    // Long enough for one respawn and short enough that a second would be wrong. The reason "on
    // its side" is also the one given for a car on its roof.
    Seconds(3.5);
    EXPECT_TRUE(ConsoleHas("bot: respawn (on its side)"));
    EXPECT_EQ(bot->respawns(), 1);
    EXPECT_EQ(probe->presses, 1);
}

TEST_F(DrivingBotTest, DrivesThroughTheAxesAPlayerUses) {
    auto* route = GameObject::Create("BotRoute")->AddComponent<BotRoute>();
    // The car faces along z, so this point lies 45 degrees to its right and calls for both gas and
    // right steering.
    route->waypoints = {{40, 0, 40}};
    VehicleController* car = Car({0, 0, 0});
    Bot();
    Seconds(4);
    EXPECT_GT(Input::GetAxisRaw("Vertical"), 0);
    EXPECT_GT(Input::GetAxis("Horizontal"), 0);  // the waypoint lies to the right
    // The axes show what the bot presses, and the car's own input shows that the presses arrive
    // there.
    EXPECT_GT(car->input.vertical, 0);
    EXPECT_GT(car->input.horizontal, 0);
}

// The bot holds on to the car it found; it must still let go when that car goes away or stops being
// one it may drive, and take the next one.
TEST_F(DrivingBotTest, FollowsTheCarWhenItIsReplacedHiddenOrParked) {
    VehicleController* first = Car({0, 0, 0});
    DrivingBot* bot = Bot();
    Frames(2);
    ASSERT_EQ(bot->car(), first);

    // Hiding is reversible: the same car must be taken up again once it is active.
    first->gameObject()->SetActive(false);
    Frames(2);
    EXPECT_EQ(bot->car(), nullptr);
    first->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(bot->car(), first);

    // The car stays active and alive here, so the flag alone must make the bot let go.
    first->GetComponent<CustomInput>()->isGarage = true;
    Frames(2);
    EXPECT_EQ(bot->car(), nullptr);

    // From here on first must not be used. The new car stands 10 m away, clear of the old one's
    // place.
    Destroy(first->gameObject());
    VehicleController* second = Car({10, 0, 0});
    Frames(2);
    EXPECT_EQ(bot->car(), second);
}

}  // namespace

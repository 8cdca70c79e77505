// The player car: respawn-point saving, respawns, freezing and its reactions to the game's events.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/data/DB.h"
#include "game/events/ArcadeGameManager.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"
#include "game/hauling/Atachment.h"
#include "game/hauling/AttachmentV2.h"
#include "game/hauling/TrailerV2.h"
#include "game/vehicle/FuelSystem.h"

namespace {

using namespace flowtest;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;

// Keeps a body moving at a set speed along x.
class Cruise : public engine::Component {
  public:
    float speed = 0;
    // Sets the velocity again at each physics step, so nothing slows the body for long. A
    // kinematic body is left alone, which lets a freeze by the player car really stop it.
    void FixedUpdate() override {
        if (auto* b = GetComponent<Rigidbody>(); b && !b->isKinematic()) b->SetVelocity({speed, 0, 0});
    }
};

// A car of its own: a floating body (no gravity, no ground) with the player car, its fuel tank, a hitch,
// and a scene spawner of the given kind.
class CarPlayerTest : public FlowTest {
  protected:
    // Builds the scene around the car and runs its first frame. The spawner must be there by then,
    // since the player car takes the game type and the garage flag from it.
    void Build(Vardo::GAME_TYPE type, bool garage = false) {
        e.BeginConstruction();
        GameObject* spawnerObj = GameObject::Create("Spawner");
        auto* spawner = spawnerObj->AddComponent<SceneCarLoader>();
        spawner->GAME_TYPE = type;
        spawner->isGarage = garage;
        GameObject* managerObj = GameObject::Create("Events");
        manager = managerObj->AddComponent<GameEventManager>();

        car = GameObject::Create("Car");
        car->transform()->SetPosition({0, 1, 0});
        body = car->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        cruise = car->AddComponent<Cruise>();
        fuel = car->AddComponent<FuelSystem>();
        player = car->AddComponent<CarPlayer>();
        GameObject* hitch = GameObject::Create("Hitch");
        hitch->transform()->SetParent(car->transform(), false);
        attachment = hitch->AddComponent<AttachmentV2>();
        player->attachment = attachment;
        e.EndConstruction();
        Frames(1);
        // Cleared after the first frame, so the counts hold only what the test itself causes.
        setPos = 0;
        respawns = 0;
    }
    // The respawn point is stored under "Car", the place an event run began under "Start_Car".
    Vector3 Stored(const std::string& key) const { return DB::GetPosition(key).pos; }
    Vector3 At() const { return car->transform()->position(); }

    CarPlayerTest() {
        a = CarPlayer::OnSetPos.Subscribe([this] { ++setPos; });
        b = CarPlayer::OnRespawn.Subscribe([this] { ++respawns; });
    }

    GameObject* car = nullptr;
    Rigidbody* body = nullptr;
    Cruise* cruise = nullptr;
    FuelSystem* fuel = nullptr;
    CarPlayer* player = nullptr;
    AttachmentV2* attachment = nullptr;
    GameEventManager* manager = nullptr;
    int setPos = 0, respawns = 0;
    engine::ScopedConnection a, b;
};

TEST_F(CarPlayerTest, TheFirstFrameStoresTheStartingPlaceAndTakesTheScene) {
    Build(Vardo::GAME_TYPE::DEFORM_MAP);
    EXPECT_EQ(player->GAME_TYPE, Vardo::GAME_TYPE::DEFORM_MAP);
    EXPECT_FALSE(player->isGarage);
    EXPECT_EQ(player->fuelSystem.get(), fuel);
    EXPECT_EQ(Stored("Car"), (Vector3{0, 1, 0}));
    // The scale is stored as well, and a stored place carries scale one for an unscaled car.
    EXPECT_EQ(DB::GetPosition("Car").scale, Vector3::one());
}

TEST_F(CarPlayerTest, AStandingCarNeverOverwritesItsRespawnPointAMovingOneEveryTenSeconds) {
    Build(Vardo::GAME_TYPE::MAP);
    // A place the car is not at, so any save would show as a change. The sixty seconds after it
    // cover six periods of the save timer.
    DB::SetPosition({{7, 7, 7}, {}, {1, 1, 1}}, "Car");
    Seconds(60);
    EXPECT_EQ(Stored("Car"), (Vector3{7, 7, 7}));
    EXPECT_EQ(setPos, 0);

    cruise->speed = 2;
    std::vector<double> saves;
    Vector3 last = Stored("Car");
    double start = e.clock.time;
    // Watches the store frame by frame. Saves ten seconds apart fit three times into 35 seconds;
    // the fourth would come too late.
    while (e.clock.time < start + 35) {
        Frames(1);
        if (Stored("Car") != last) {
            last = Stored("Car");
            saves.push_back(e.clock.time);
            // At 2 units a second the car moves about 0.03 in a sixtieth of a second, so a tenth
            // is enough to prove that the save took the current place.
            EXPECT_NEAR(last.x, At().x, 0.1);
        }
    }
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_NEAR(saves[1] - saves[0], 10, 0.05);
    EXPECT_NEAR(saves[2] - saves[1], 10, 0.05);

    // Just under the threshold counts as standing.
    cruise->speed = 1.7f;
    // Long enough for two more ticks of the timer, neither of which may save.
    Seconds(25);
    EXPECT_EQ(Stored("Car"), last);
}

TEST_F(CarPlayerTest, ATickDuringAnEventWaitsForTheEventsEnd) {
    Build(Vardo::GAME_TYPE::MAP);
    cruise->speed = 3;
    // Set directly, without running a real event; the player car only has to see the flag.
    manager->eventisActive = true;
    Vector3 before = Stored("Car");
    // At least two ticks fall into this time. They must not save, but a tick that came due is not
    // lost either.
    Seconds(25);
    EXPECT_EQ(Stored("Car"), before);
    manager->eventisActive = false;
    // A single frame after the event the waiting save happens, without another ten seconds of
    // delay.
    Frames(1);
    EXPECT_NEAR(Stored("Car").x, At().x, 1e-3);
}

TEST_F(CarPlayerTest, OnlyFreeDrivingSavesAndTheGarageIgnoresTheKeyAndTheTimer) {
    for (auto [type, garage] :
         {std::pair{Vardo::GAME_TYPE::ARCADE, false}, std::pair{Vardo::GAME_TYPE::GARAGE, true}}) {
        Build(type, garage);
        cruise->speed = 4;
        DB::SetPosition({{9, 9, 9}, {}, {1, 1, 1}}, "Car");
        // Two timer periods pass while the car moves well above the threshold, so only the game
        // type can be what holds the save back.
        Seconds(21);
        EXPECT_EQ(Stored("Car"), (Vector3{9, 9, 9})) << int(type);
        if (garage) {
            Vector3 here = At();
            engine::InputSystem::Current().KeyDown(engine::KeyCode::R);
            Frames(1);
            engine::InputSystem::Current().KeyUp(engine::KeyCode::R);
            EXPECT_EQ(respawns, 0);
            // After 21 seconds at speed 4 the car is near x = 84. A respawn would have put it at
            // 9, so a growing x shows that it simply drove on.
            EXPECT_GT(At().x, here.x);
        }
        // Removed before the next round builds another car. The frame lets the queued destruction
        // take effect.
        engine::Destroy(car);
        Frames(1);
    }
}

TEST_F(CarPlayerTest, TheRKeyPutsTheCarBackAtItsRespawnPoint) {
    Build(Vardo::GAME_TYPE::MAP);
    DB::SetPosition({{3, 2, 1}, {0, 45, 0}, {1, 1, 1}}, "Car");
    engine::InputSystem::Current().KeyDown(engine::KeyCode::R);
    Frames(1);
    engine::InputSystem::Current().KeyUp(engine::KeyCode::R);
    EXPECT_EQ(respawns, 1);
    // The car returns to exactly the stored place; only the start point respawn adds height.
    EXPECT_NEAR((At() - Vector3{3, 2, 1}).magnitude(), 0, 1e-4);
    EXPECT_NEAR(car->transform()->eulerAngles().y, 45, 1e-3);
    // The body is frozen right after the respawn, so the car does not carry its old motion along.
    EXPECT_TRUE(body->isKinematic());
}

TEST_F(CarPlayerTest, TheStartPointRespawnIsHalfAMetreUpAndLetsGoAfterFourTenths) {
    Build(Vardo::GAME_TYPE::MAP);
    car->transform()->SetPosition({12, 4, -6});
    player->Set_StartPoint();
    EXPECT_EQ(setPos, 1);
    // Moved away first, so the return can be told from staying put.
    car->transform()->SetPosition({0, 0, 0});
    player->Respawn_StartPoint();
    EXPECT_EQ(respawns, 1);
    // Height 4 becomes 4.5; x and z stay as stored.
    EXPECT_NEAR((At() - Vector3{12, 4.5f, -6}).magnitude(), 0, 1e-4);
    EXPECT_TRUE(body->isKinematic());
    // The two waits bracket the release: still frozen at 0.38 seconds, free at 0.43.
    Seconds(0.38);
    EXPECT_TRUE(body->isKinematic());
    Seconds(0.05);
    EXPECT_FALSE(body->isKinematic());
}

TEST_F(CarPlayerTest, PausingWithATrailerReleasesItAndContinueCouplesItAgain) {
    Build(Vardo::GAME_TYPE::MAP);
    e.BeginConstruction();
    GameObject* trailerObj = GameObject::Create("Trailer");
    auto* trailerBody = trailerObj->AddComponent<Rigidbody>();
    trailerBody->SetUseGravity(false);
    auto* trailer = trailerObj->AddComponent<TrailerV2>();
    trailer->rigibody = trailerBody;
    trailer->car = car;
    // The coupling is set up by hand from both sides: the trailer knows its hitch here, and the
    // hitch gets its status and its trailer below. Both are needed for the pause to find something
    // to release.
    trailer->VC = attachment;
    GameObject* station = GameObject::Create("Station");
    trailer->TargetStation = station;
    e.EndConstruction();
    attachment->TrailerStatus = true;
    attachment->CurrentTrailer = trailer;
    Frames(1);

    GameEventManager::onPause.Raise();
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(fuel->pause);
    EXPECT_TRUE(trailerBody->isKinematic());
    EXPECT_FALSE(station->activeSelf());
    // Pausing clears the trailer's link to the hitch, so the check for a restored coupling after
    // Continue starts from a released trailer.
    EXPECT_FALSE(trailer->VC);

    GameEventManager::onContinue.Raise();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(fuel->pause);
    EXPECT_FALSE(trailerBody->isKinematic());
    EXPECT_TRUE(station->activeSelf());
    // Coupling again is announced: the car knows it has a trailer and keeps this place as its respawn point.
    EXPECT_TRUE(player->isitTrailer);
    EXPECT_EQ(Stored("Car"), At());
}

// One step of the event sequence: what to raise, and the state the body and the fuel must be in
// afterwards. The name only labels a failure.
struct Reaction {
    const char* name;
    std::function<void()> raise;
    bool kinematic;
    bool fuelPaused;
};

TEST_F(CarPlayerTest, EachGameEventFreezesOrReleasesTheCar) {
    // The order counts, because the car keeps its state from row to row. Each row that freezes it
    // is followed by a continue, so the next one starts from a released car.
    const std::vector<Reaction> reactions = {
        {"pause", [] { GameEventManager::onPause.Raise(); }, true, true},
        {"continue", [] { GameEventManager::onContinue.Raise(); }, false, false},
        {"settings", [] { GameEventManager::onSetting.Raise(); }, true, true},
        {"continue", [] { GameEventManager::onContinue.Raise(); }, false, false},
        {"game over", [] { GameEventManager::onGameOver.Raise(); }, true, true},
        {"continue", [] { GameEventManager::onContinue.Raise(); }, false, false},
        // The finish freezes the body only.
        {"finish", [] { OnFinishTrigger::finishTrigger.Raise(Vardo::GameMode::RACING); }, true, false},
        {"continue", [] { GameEventManager::onContinue.Raise(); }, false, false},
        // Arcade events are for arcade maps.
        {"arcade pause", [] { ArcadeGameManager::OnArcade_Pause.Raise(); }, false, false},
        {"restart", [] { GameEventManager::onRestart.Raise(); }, false, false},
    };
    // The rows raise static events, so the table can be made before the car that listens to them.
    Build(Vardo::GAME_TYPE::MAP);
    for (const Reaction& r : reactions) {
        r.raise();
        EXPECT_EQ(body->isKinematic(), r.kinematic) << r.name;
        EXPECT_EQ(fuel->pause, r.fuelPaused) << r.name;
    }
}

TEST_F(CarPlayerTest, AnArcadeCarFollowsOnlyTheArcadeManager) {
    Build(Vardo::GAME_TYPE::ARCADE);
    GameEventManager::onPause.Raise();
    // On a normal map this would store the start point and raise OnSetPos; the count of 0 shows
    // that an arcade car does neither.
    OnStartTrigger::startTrigger.Raise(Vardo::GameMode::HILLCLIMBING);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(setPos, 0);
    ArcadeGameManager::OnArcade_Pause.Raise();
    EXPECT_TRUE(body->isKinematic());
    EXPECT_TRUE(fuel->pause);
    ArcadeGameManager::OnArcade_Continue.Raise();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(fuel->pause);
}

TEST_F(CarPlayerTest, AnEventRunStoresTheStartAndExitAndNextLevelGoBackToIt) {
    Build(Vardo::GAME_TYPE::MAP);
    car->transform()->SetPosition({20, 1, 5});
    OnStartTrigger::startTrigger.Raise(Vardo::GameMode::ROCKCLIMBING);
    EXPECT_EQ(Stored("Start_Car"), (Vector3{20, 1, 5}));

    car->transform()->SetPosition({60, 1, 5});
    GameEventManager::onNextLevel.Raise();
    // The start was stored at height 1, and the respawn adds its half unit.
    EXPECT_NEAR((At() - Vector3{20, 1.5f, 5}).magnitude(), 0, 1e-4);
    EXPECT_EQ(respawns, 1);

    // Exit: released, back at the start at once, and that place is the respawn point half a second on.
    Seconds(0.5);
    // Frozen and moved away first, so the exit has a pause to undo and a way to go back.
    GameEventManager::onPause.Raise();
    car->transform()->SetPosition({80, 1, 5});
    // A marker that is neither the start nor the car's place; it shows when the respawn point gets
    // replaced.
    DB::SetPosition({{1, 1, 1}, {}, {1, 1, 1}}, "Car");
    GameEventManager::onExit.Raise();
    EXPECT_NEAR((At() - Vector3{20, 1.5f, 5}).magnitude(), 0, 1e-4);
    EXPECT_FALSE(fuel->pause);
    // The waits add up to 0.45 and then 0.55 seconds, one on each side of the half second. The
    // place stored is the raised one at 1.5, because it is read from the car and not from the
    // start point.
    Seconds(0.45);
    EXPECT_EQ(Stored("Car"), (Vector3{1, 1, 1}));
    Seconds(0.1);
    EXPECT_NEAR((Stored("Car") - Vector3{20, 1.5f, 5}).magnitude(), 0, 1e-3);
}

TEST_F(CarPlayerTest, TheCouplingStateIsKeptAndTheCarsPlaceStored) {
    Build(Vardo::GAME_TYPE::MAP);
    car->transform()->SetPosition({4, 1, 4});
    Atachment::trailerActtachDetach.Raise(true);
    EXPECT_TRUE(player->isitTrailer);
    EXPECT_EQ(Stored("Car"), (Vector3{4, 1, 4}));
    // Coupling goes through the same save as the other stored places, so it is announced once
    // through OnSetPos.
    EXPECT_EQ(setPos, 1);
    Atachment::trailerActtachDetach.Raise(false);
    EXPECT_FALSE(player->isitTrailer);
}

TEST_F(CarPlayerTest, ADisabledCarHearsNothingAndStopsItsTimer) {
    Build(Vardo::GAME_TYPE::MAP);
    // Disabling has to end both ways the car acts by itself, the event subscriptions and the save
    // timer. Enabling must bring both back, which the second half checks with the same event.
    player->SetEnabled(false);
    GameEventManager::onPause.Raise();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(player->timer.active());
    player->SetEnabled(true);
    EXPECT_TRUE(player->timer.active());
    GameEventManager::onPause.Raise();
    EXPECT_TRUE(body->isKinematic());
}

}  // namespace

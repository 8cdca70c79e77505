// Trailers on Map_02 driven through the game's own input: a trailer makes the same drive burn more fuel,
// a hard yank breaks the coupling and the watchdog releases the trailer, the station choice and the
// delivery bonus; and the two tools, `sim haul` (a delivery pays its distance x 10 into the store) and
// `sim winch` (a car dug into a rut is pulled out).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/hauling/AttachmentV2.h"
#include "game/hauling/TrailerStation.h"
#include "game/hauling/TrailerV2.h"
#include "game/vehicle/FuelSystem.h"
#include "support/RunGame.h"

namespace {

using namespace engine;

class HaulingMapTest : public flowtest::FlowTest {
  protected:
    void SetUp() override { OpenMap(); }
    void OpenMap() {
        Open(SCENES::MAP_02);
        ASSERT_TRUE(e.RunUntil([] { return Car() && Car()->GetComponent<VehicleController>()->engine.isRunning(); }, 6));
        vc = Car()->GetComponent<VehicleController>();
        hitch = Car()->GetComponentInChildren<AttachmentV2>();
        fuel = Car()->GetComponent<FuelSystem>();
        trailer = At("Trailers/Trailer1")->GetComponent<TrailerV2>();
    }
    static GameObject* Car() { return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr; }
    // The trailer's coupling put within the vehicle's reach behind the hitch (short of its trigger), and the T key.
    void CoupleByKey() {
        auto* coupling = trailer->GetComponentInChildren<TrailerCoupling>();
        const Vector3 offset = vc->HitchWorldPosition() - coupling->WorldPosition() - vc->transform()->forward() * 0.55f;
        trailer->transform()->SetPositionAndRotation(trailer->transform()->position() + offset, vc->transform()->rotation());
        trailer->rigibody->SetPosition(trailer->transform()->position());
        trailer->rigibody->SetRotation(trailer->transform()->rotation());
        trailer->rigibody->SetVelocity({});
        Frames(2);
        // The hitch's own trigger may have met the coupling already and asked for it.
        if (!vc->input.trailerAttachDetach) {
            InputSystem::Current().KeyDown(KeyCode::T);
            Frames(1);
            InputSystem::Current().KeyUp(KeyCode::T);
        }
        e.RunUntil([this] { return hitch->TrailerStatus && vc->trailerAttached(); }, 0.5);
    }
    // Litres used driving straight on at 60 % throttle for the time.
    float Drive(double seconds) {
        const float before = fuel->fuelAmount;
        InputSystem::Current().SetAxis("Vertical", 0.6f);
        Seconds(seconds);
        InputSystem::Current().SetAxis("Vertical", 0);
        return before - fuel->fuelAmount;
    }

    VehicleController* vc = nullptr;
    AttachmentV2* hitch = nullptr;
    FuelSystem* fuel = nullptr;
    TrailerV2* trailer = nullptr;
};

TEST_F(HaulingMapTest, TheSameDriveBurnsMoreFuelWithATrailer) {
    const Vector3 start = vc->transform()->position();
    const Quaternion heading = vc->transform()->rotation();
    CoupleByKey();
    ASSERT_TRUE(hitch->TrailerStatus);
    ASSERT_TRUE(vc->trailerAttached());
    const float towing = Drive(12);
    // Let go of the trailer, back to the start at rest, and the same drive alone.
    ASSERT_TRUE(UICamera::Tap(At("UI Root/TrailerButtons/Grid/Detach")));
    Frames(2);
    ASSERT_FALSE(vc->trailerAttached());
    trailer->transform()->SetPosition(trailer->transform()->position() + Vector3{-40, 0, 0});
    trailer->rigibody->SetPosition(trailer->transform()->position());
    auto* body = vc->GetComponent<Rigidbody>();
    body->SetPosition(start);
    body->SetRotation(heading);
    body->SetVelocity({});
    body->SetAngularVelocity({});
    vc->transform()->SetPositionAndRotation(start, heading);
    Seconds(3);
    const float alone = Drive(12);
    EXPECT_GT(alone, 0.05f);
    // Twice the burn at the same revs, and the load keeps the revs up.
    EXPECT_GT(towing, 1.6f * alone);
}

TEST_F(HaulingMapTest, ACoupledTrailerShowsItsStationAndTheDetachButtonReleasesIt) {
    CoupleByKey();
    ASSERT_TRUE(hitch->TrailerStatus);
    EXPECT_EQ(trailer->VC.get(), hitch);
    ASSERT_TRUE(trailer->TargetStation);
    EXPECT_TRUE(trailer->TargetStation->activeInHierarchy());
    EXPECT_FALSE(trailer->rigibody->isKinematic());
    EXPECT_TRUE(Active("UI Root/TrailerButtons/Grid/Detach"));
    GameObject* station = trailer->TargetStation.get();

    ASSERT_TRUE(UICamera::Tap(At("UI Root/TrailerButtons/Grid/Detach")));
    Frames(2);
    EXPECT_FALSE(hitch->TrailerStatus);
    EXPECT_FALSE(vc->trailerAttached());
    EXPECT_TRUE(trailer->rigibody->isKinematic());
    EXPECT_FALSE(station->activeInHierarchy());
    EXPECT_EQ(trailer->TargetStation.get(), station);  // still its target
    EXPECT_TRUE(ConsoleHas("Click Detach"));
    EXPECT_TRUE(ConsoleHas("Detach"));
    Seconds(0.3);
    EXPECT_FALSE(Active("UI Root/TrailerButtons/Grid/Detach"));
}

TEST_F(HaulingMapTest, AHardYankBreaksTheCouplingAndTheWatchdogReleasesTheTrailer) {
    CoupleByKey();
    ASSERT_TRUE(hitch->TrailerStatus);
    // Snagged: a pull of many times the car's weight on the trailer for a step.
    trailer->rigibody->AddForce(vc->transform()->forward() * -3e6f);
    Seconds(0.1);
    EXPECT_FALSE(vc->trailerAttached());
    EXPECT_TRUE(hitch->TrailerStatus);  // the hitch has not heard yet
    EXPECT_TRUE(e.RunUntil([&] { return !hitch->TrailerStatus; }, 2.6));
    EXPECT_TRUE(ConsoleHas("Timer Detach"));
    EXPECT_TRUE(ConsoleHas("Detach"));
    EXPECT_TRUE(trailer->rigibody->isKinematic());
    EXPECT_FALSE(vc->input.trailerAttachDetach);
}

TEST_F(HaulingMapTest, StationsFarEnoughAreTakenAtOnceElseTheLastDrawn) {
    TrailerStationList* list = TrailerStationList::Instance;
    ASSERT_TRUE(list);
    ASSERT_EQ(list->trailerStations.size(), 2u);
    GameObject* probe = GameObject::Create("Probe");
    // Where the trailers stand every station is over 200 m away: every station is drawn at times.
    probe->transform()->SetPosition(trailer->transform()->position());
    std::set<GameObject*> drawn;
    for (int i = 0; i < 40; ++i) drawn.insert(list->GetTargetPoint(probe));
    EXPECT_EQ(drawn.size(), 2u);
    // Beside a station nothing is far enough but the other one.
    GameObject* a = list->trailerStations[0].get();
    probe->transform()->SetPosition(a->transform()->position());
    for (int i = 0; i < 20; ++i) {
        GameObject* s = list->GetTargetPoint(probe);
        const float d = Vector3::Distance(s->transform()->position(), probe->transform()->position());
        if (s == a) EXPECT_LT(d, 1); else EXPECT_GT(d, TrailerStationList::kFarEnough);
    }
}

TEST_F(HaulingMapTest, TheBonusIsTenCoinsAMetre) {
    const int coins = DB::Get_Coin().Coin;
    TrailerBonusPopup::Instance->ShowBonus(123.45f);
    Frames(1);
    EXPECT_EQ(Text("UI Root/TrailerBonus/Body/Distance"), "123m * 10");
    EXPECT_EQ(Text("UI Root/TrailerBonus/Body/Bonus"), "1234");
    EXPECT_EQ(DB::Get_Coin().Coin, coins + 1234);
    EXPECT_TRUE(Active("UI Root/TrailerBonus/Body"));
    Seconds(4.6);
    EXPECT_FALSE(Active("UI Root/TrailerBonus/Body"));
}

// ---- the tools

nlohmann::json LastLine(const std::string& out) {
    const auto end = out.find_last_not_of('\n');
    const auto start = out.rfind('\n', end);
    return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1, end + 1));
}

TEST(HaulingToolsTest, SimHaulDeliversTheNearestTrailerAndThePayReachesTheStore) {
    const testsupport::GameRun run = testsupport::RunRutmark("sim haul --map Map_02 --seed 1", "", testsupport::Errors::Apart);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const nlohmann::json j = LastLine(run.out);
    EXPECT_TRUE(j["coupled_at_arrival"].get<bool>());
    const double distance = j["distance_m"].get<double>();
    EXPECT_GT(distance, TrailerStationList::kFarEnough);
    EXPECT_NEAR(j["coins_after"].get<int>() - j["coins_before"].get<int>(), distance * 10, 1.01);
    EXPECT_LT(j["fuel_after"].get<double>(), j["fuel_before"].get<double>());
}

TEST(HaulingToolsTest, SimWinchPullsACarOutOfItsRut) {
    const testsupport::GameRun run = testsupport::RunRutmark("sim winch --map Mud_Valley", "", testsupport::Errors::Apart);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const nlohmann::json j = LastLine(run.out);
    EXPECT_GT(j["anchor_distance_before_m"].get<double>(), 5);
    EXPECT_GE(j["moved_m"].get<double>(), 3);
}

TEST(HaulingToolsTest, BadArgumentsAreRefused) {
    for (const char* args : {"sim haul", "sim haul --map Nowhere", "sim haul --map Map_02 --car Nope", "sim winch --map Nowhere"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(testsupport::RunRutmark(args, "", testsupport::Errors::Apart).status, 2);
    }
}

}  // namespace

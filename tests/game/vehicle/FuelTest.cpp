// Fuel: the burn of a frame, a dry tank on Map_02 (engine, event clock, fuel menu), the menu's refills
// and the free fill-up at a fuel station.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/data/DB.h"
#include "game/events/GameEventManager.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/Dialog.h"
#include "game/vehicle/FuelSystem.h"
#include "game/vehicle/GasStation.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

// ---- the burn of one frame

struct BurnCase {
    const char* name;
    // rpmShare is the engine speed as a share of maxRPM; p0 and p1 are the power coefficients of
    // the first and second axle.
    float rpmShare, p0, p1;
    bool trailer;
    // Litres the tank loses in one frame of 1/60 s, burn factor 10.
    float perFrame;
};
void PrintTo(const BurnCase& c, std::ostream* os) { *os << c.name; }

class FuelBurnTest : public testsupport::EngineTest, public ::testing::WithParamInterface<BurnCase> {};

// The expected loss is the rpm share times the mean of the two axle coefficients times the burn
// factor, divided by 60 for the frame and by 72, and doubled while a trailer is attached. The car
// is built from bare components, so that nothing else touches the tank.
TEST_P(FuelBurnTest, TheTankLosesTheFramesBurnOver72) {
    const BurnCase& c = GetParam();
    e.BeginConstruction();
    GameObject* car = GameObject::Create("Car");
    auto* body = car->AddComponent<Rigidbody>();
    // A kinematic body is not moved by gravity, so the car and its hitch stay where the trailer is
    // placed.
    body->SetIsKinematic(true);
    auto* vc = car->AddComponent<VehicleController>();
    vc->engine.maxRPM = 6000;
    vc->axles.resize(2);
    vc->axles[0].powerCoefficient = c.p0;
    vc->axles[1].powerCoefficient = c.p1;
    auto* fuel = car->AddComponent<FuelSystem>();
    fuel->comsumptionkmh100 = 10;
    // A small amount keeps the float's steps well below one frame's burn.
    fuel->fuelAmount = fuel->maxFuel = 1;
    fuel->vc = vc;
    if (c.trailer) {
        GameObject* trailer = GameObject::Create("Trailer");
        // The trailer's centre goes 2 behind the hitch and its coupling sits 2 ahead of that
        // centre, so the coupling lands exactly on the hitch.
        trailer->transform()->SetPosition(vc->HitchWorldPosition() + Vector3{0, 0, -2});
        trailer->AddComponent<BoxCollider>()->SetSize({1.6f, 0.5f, 2.5f});
        trailer->AddComponent<Rigidbody>()->SetIsKinematic(true);
        trailer->AddComponent<TrailerCoupling>()->localPosition = {0, 0, 2};
        // Requests the coupling through the input; the frames run below carry it out.
        vc->input.trailerAttachDetach = true;
    }
    e.EndConstruction();
    Frames(3);
    // Checks the setup first: if the trailer had failed to couple, the doubled burn would be
    // compared with a car driving alone.
    ASSERT_EQ(vc->trailerAttached(), c.trailer);
    // Set after the settling frames, so that the measured frame starts from this engine speed.
    vc->engine.SetRPM(c.rpmShare * vc->engine.maxRPM);
    const float before = fuel->fuelAmount;
    Frames(1);
    // Allows a thousandth of the burn, plus a tiny constant that leaves some margin where the
    // expected burn is 0.
    EXPECT_NEAR(before - fuel->fuelAmount, c.perFrame, c.perFrame * 1e-3f + 1e-9f);
}

// Half revs with both axles driven lose 0.5 * 10 / 60 / 72 = 0.00116 litres. Full revs with one
// driven axle lose the same, because the mean of 0 and 1 halves the burn.
INSTANTIATE_TEST_SUITE_P(
    Cases, FuelBurnTest,
    ::testing::Values(BurnCase{"HalfRevsBothAxles", 0.5f, 1, 1, false, 0.5f * 10 / 60 / 72},
                      BurnCase{"HalfRevsBothAxlesWithTrailer", 0.5f, 1, 1, true, 2 * 0.5f * 10 / 60 / 72},
                      BurnCase{"FullRevsRearDriveOnly", 1, 0, 1, false, 0.5f * 10 / 60 / 72},
                      BurnCase{"EngineStill", 0, 1, 1, false, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- on the map

class FuelMapTest : public flowtest::FlowTest {
  protected:
    // Waits for a running engine and not just for the car, because the tests go on to check that a
    // dry tank stops it. A failed assertion here keeps the test body from running.
    void SetUp() override {
        Open(SCENES::MAP_02);
        // The car appears, is announced and starts its engine.
        ASSERT_TRUE(e.RunUntil([] { return Car() && Car()->GetComponent<VehicleController>()->engine.isRunning(); }, 6));
        fuel = Car()->GetComponent<FuelSystem>();
        vc = Car()->GetComponent<VehicleController>();
    }
    // Looked up afresh on each call, and null while there is no loader or no car, so it can serve
    // as a wait condition.
    static GameObject* Car() { return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr; }
    bool Tap(const std::string& path) { return UICamera::Tap(At(path)); }
    // The tank counts as empty with a little left in it, so 0.09 is enough; the one frame lets
    // FuelSystem notice.
    void Dry() {
        fuel->fuelAmount = 0.09f;
        Frames(1);
    }
    // The yes/no question on the screen, or null.
    MessageYesNo* Question() {
        auto open = e.FindObjectsOfType<MessageYesNo>();
        return open.empty() ? nullptr : open.front();
    }
    // Body and transform are moved together, so that physics and scene agree on the position at
    // once. The short wait lets the station react to the arrival or departure.
    void Teleport(const Vector3& p) {
        Car()->GetComponent<Rigidbody>()->SetPosition(p);
        Car()->transform()->SetPosition(p);
        Seconds(0.3);
    }
    Vector3 Station(int n) { return At("FuelStations/FuelStation" + std::to_string(n))->transform()->position(); }

    FuelSystem* fuel = nullptr;
    VehicleController* vc = nullptr;
};

TEST_F(FuelMapTest, ADryTankStopsTheEngineAndTheEventClockAndOpensTheFuelMenuOnce) {
    GameEventManager* manager = GameEventManager::Instance;
    ASSERT_TRUE(manager);
    // An event runs on its clock.
    manager->eventisActive = true;
    manager->SetTimer(100);
    manager->StartTime();
    // A little over two seconds, enough for a clock kept in whole numbers to have counted down.
    Seconds(2.1);
    const int running = manager->currentTime;
    EXPECT_LT(running, 100);
    EXPECT_FALSE(Active("UI Root/FuelMenu"));

    Dry();
    EXPECT_TRUE(fuel->fuelisEmpty);
    EXPECT_FALSE(vc->engine.isRunning());
    EXPECT_TRUE(Active("UI Root/FuelMenu"));
    EXPECT_FALSE(Active("UI Root/InputPanel"));
    EXPECT_FALSE(Active("UI Root/HudButtons"));
    // Read after the tank ran dry; the clock has to show the same value three seconds later.
    const int stopped = manager->currentTime;
    Seconds(3);
    EXPECT_EQ(manager->currentTime, stopped);
    // Once per emptying: the menu taken away stays away and nothing burns.
    At("UI Root/FuelMenu")->SetActive(false);
    Seconds(1);
    EXPECT_FALSE(Active("UI Root/FuelMenu"));
    // The leftover 0.09 is unchanged, so an empty tank does not burn down any further.
    EXPECT_FLOAT_EQ(fuel->fuelAmount, 0.09f);
    EXPECT_FALSE(vc->engine.isRunning());

    // Bought from the menu: the engine starts and the clock goes on.
    At("UI Root/FuelMenu")->SetActive(true);
    ASSERT_TRUE(Tap("UI Root/FuelMenu/Buy25"));
    Frames(1);
    // The purchase sets the tank to 25 instead of adding to it: 25.09 would fall outside the
    // tolerance of 0.01.
    EXPECT_NEAR(fuel->fuelAmount, 25, 0.01);
    EXPECT_FALSE(fuel->fuelisEmpty);
    // One frame after the purchase the starter may still be turning, so starting counts as well.
    EXPECT_TRUE(vc->engine.isRunning() || vc->engine.starting());
    EXPECT_FALSE(Active("UI Root/FuelMenu"));
    EXPECT_TRUE(Active("UI Root/InputPanel"));
    Seconds(2.1);
    EXPECT_LT(manager->currentTime, stopped);
}

struct RefillCase {
    const char* name;
    const char* button;
    int coins;
    float before;
    // What the tank holds and the purse loses after the tap.
    float after;
    int cost;
};
void PrintTo(const RefillCase& c, std::ostream* os) { *os << c.name; }

// Joins the map fixture with the case table, so each refill runs on a freshly opened map.
class FuelMenuTest : public FuelMapTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(FuelMenuTest, ARefillReplacesTheTankAndCostsItsCoins) {
    const RefillCase& c = GetParam();
    DB::Set_Coin(Data::MoneyCase{c.coins});
    // Running dry is what opens the menu, so it has to come before the case's own amount is set.
    Dry();
    // Overwritten with the menu already up and no frame in between, which is how a case can start
    // from 30 litres although the menu opens on an empty tank.
    fuel->fuelAmount = c.before;
    ASSERT_TRUE(Active("UI Root/FuelMenu"));
    ASSERT_TRUE(Tap(std::string("UI Root/FuelMenu/") + c.button));
    Frames(1);
    EXPECT_NEAR(fuel->fuelAmount, c.after, 0.01);
    EXPECT_EQ(DB::Get_Coin().Coin, c.coins - c.cost);
    // A purchase the purse cannot pay for leaves the menu up.
    EXPECT_EQ(Active("UI Root/FuelMenu"), c.after == c.before);
}

// 2499 coins are one short of the 2500 that 25 litres cost, so tank and purse both stay as they
// were. Starting from 30 and ending at 25 shows that a refill can even lower the level.
INSTANTIATE_TEST_SUITE_P(
    Cases, FuelMenuTest,
    ::testing::Values(RefillCase{"TwentyFiveLitresReplaceThirty", "Buy25", 10000, 30, 25, 2500},
                      RefillCase{"FiftyLitres", "Buy50", 10000, 0.09f, 50, 4000},
                      RefillCase{"TenLitresForAnAdvert", "Video10", 100, 0.09f, 10, 0},
                      RefillCase{"TooFewCoinsForTwentyFive", "Buy25", 2499, 0.09f, 0.09f, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FuelMapTest, AStationFillsTheTankForFreeOncePerVisit) {
    const int coins = DB::Get_Coin().Coin;
    const Vector3 station = Station(1), away = station + Vector3{0, 0, 30};
    // Low enough for the station to ask.
    fuel->fuelAmount = 10;
    Teleport(station + Vector3{0, 0.4f, 0});
    MessageYesNo* question = Question();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->messageText->text(), "Fill up the tank?");
    question->ClickYesButton();
    Seconds(0.5);
    // The tolerance covers what the running engine burns in the half second after the fill.
    EXPECT_NEAR(fuel->fuelAmount, fuel->maxFuel, 0.05);
    EXPECT_EQ(DB::Get_Coin().Coin, coins);

    // Out and back within the minute: the station has fired for this visit.
    fuel->fuelAmount = 10;
    Teleport(away);
    // With the short wait inside Teleport the car is away for about 20 seconds, well under the
    // minute, so even a tank at 10 litres brings no question.
    Seconds(20);
    Teleport(station + Vector3{0, 0.4f, 0});
    EXPECT_EQ(Question(), nullptr);
    // A minute after leaving it asks again.
    Teleport(away);
    Seconds(61);
    // Reset after the long wait, because driving time burns fuel and the last check expects the
    // tank still at 10.
    fuel->fuelAmount = 10;
    Teleport(station + Vector3{0, 0.4f, 0});
    ASSERT_NE(Question(), nullptr);
    Question()->ClickNoButton();
    Seconds(0.5);
    EXPECT_NEAR(fuel->fuelAmount, 10, 0.05);
}

TEST_F(FuelMapTest, ATankAtNinetyFivePercentIsNotAskedButTheStationStillFires) {
    auto* gas = At("FuelStations/FuelStation1")->GetComponent<GasStation>();
    fuel->pause = true;  // nothing burns while the car stands there
    // Exactly on the limit, which shows that the limit itself already counts as full. Any burn
    // before the arrival would drop the tank below it and bring up the question, hence the pause.
    fuel->fuelAmount = GasStation::kFullShare * fuel->maxFuel;
    Teleport(Station(1) + Vector3{0, 0.4f, 0});
    EXPECT_EQ(Question(), nullptr);
    // The visit counts as used although nothing was asked.
    EXPECT_TRUE(gas->trigger);
}

TEST_F(FuelMapTest, AQuestionLeftOpenIsTakenAwayAMinuteAfterTheCarLeft) {
    auto* gas = At("FuelStations/FuelStation1")->GetComponent<GasStation>();
    fuel->fuelAmount = 10;
    Teleport(Station(1) + Vector3{0, 0.4f, 0});
    ASSERT_NE(Question(), nullptr);
    Teleport(Station(1) + Vector3{0, 0, 30});
    // Together with the wait in Teleport this makes about 59.3 seconds since the car left, just
    // inside the minute; the two seconds below carry it past.
    Seconds(59);
    EXPECT_NE(Question(), nullptr);
    Seconds(2);
    EXPECT_EQ(Question(), nullptr);
    // Both flags are cleared along with the question, which leaves the station ready for the next
    // visit.
    EXPECT_FALSE(gas->activeMessageBox);
    EXPECT_FALSE(gas->trigger);
}

}  // namespace

// The vehicle-ready relay, the drive type and differential applied to each new car, and the importer.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/core/Templates.h"
#include "engine/vehicle/VehicleController.h"
#include "game/flow/CarEvents.h"
#include "game/flow/CarHelper.h"
#include "game/flow/CarImporter.h"
#include "game/flow/SceneCarLoader.h"

namespace {

using namespace flowtest;
using engine::DifferentialType;
using engine::GameObject;
using engine::VehicleController;

// Records each vehicle announced as loaded, with the engine time, so tests can check how often and
// when it happened.
class CarHelperTest : public FlowTest {
  protected:
    CarHelperTest() {
        // Subscribed in the constructor, before a test opens a scene or makes a car, so the first
        // announcement is caught too.
        loaded = CarEvents::Car_OnLoaded.Subscribe([this](VehicleController* vc) {
            ready.push_back(vc);
            readyAt.push_back(e.clock.time);
        });
    }
    std::vector<VehicleController*> ready;
    std::vector<double> readyAt;
    engine::ScopedConnection loaded;
};

TEST_F(CarHelperTest, TheVehicleIsReadyWhenTheSpawnerSwitchesTheCarOn) {
    // Starts below any clock time. If the spawner announced nothing, the difference checked below
    // would be at least a second and the test would fail.
    double announcedAt = -1;
    engine::ScopedConnection c =
        SceneCarLoader::Event_OnReadyCar.Subscribe([&](GameObject*) { announcedAt = e.clock.time; });
    Open(SCENES::MAP_02);
    ASSERT_TRUE(e.RunUntil([&] { return !ready.empty(); }, 3));
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0], SceneCarLoader::Instance->LOADED_CAR->GetComponent<VehicleController>());
    // The car's first frame follows the announcement.
    EXPECT_GE(readyAt[0], announcedAt);
    // At most two frames of a sixtieth of a second may lie between the spawner's announcement and
    // the vehicle's own.
    EXPECT_LT(readyAt[0] - announcedAt, 2.0 / 60);
    // The scene's helper took the car with the scene's setting: all wheels driven, open differentials.
    EXPECT_EQ(CarHelper::Instance->vC.get(), ready[0]);
    EXPECT_EQ(ready[0]->axles[0].powerCoefficient, 1);
    EXPECT_EQ(ready[0]->axles[1].powerCoefficient, 1);
    EXPECT_EQ(ready[0]->transmission.differential.type, DifferentialType::Open);
}

TEST_F(CarHelperTest, DriveTypeAndDifferentialReachTheAxles) {
    struct Case {
        Vardo::DriveType drive;
        Vardo::DifferantialType diff;
        float front, rear;
        DifferentialType type;
    };
    // Each row gives the settings and then what must arrive: power at the front, power at the
    // rear, and the differential type. The rows run on the same car, so each must also undo what
    // the one before it left behind.
    const Case cases[] = {
        {Vardo::DriveType::FWD, Vardo::DifferantialType::OPEN, 1, 0, DifferentialType::Open},
        {Vardo::DriveType::RWD, Vardo::DifferantialType::LOCK, 0, 1, DifferentialType::Locking},
        {Vardo::DriveType::ALL, Vardo::DifferantialType::LOCK, 1, 1, DifferentialType::Locking},
        {Vardo::DriveType::ALL, Vardo::DifferantialType::OPEN, 1, 1, DifferentialType::Open},
    };
    // The helper exists before the car is made, so it can take the car when the car reports itself
    // loaded. No spawner is involved here.
    GameObject* helperObj = GameObject::Create("Helper");
    auto* helper = helperObj->AddComponent<CarHelper>();
    GameObject* car = engine::Instantiate(*engine::Resources::Load("CARS/Zil_Truck_2015"), {0, 0, 0},
                                          engine::Quaternion::identity());
    Frames(1);
    ASSERT_EQ(helper->vC.get(), car->GetComponent<VehicleController>());
    std::vector<CarHelper*> heard;
    engine::ScopedConnection c =
        CarHelper::onChangeMechanicSetting.Subscribe([&](CarHelper* h) { heard.push_back(h); });
    VehicleController* vc = helper->vC;
    for (const Case& k : cases) {
        helper->DriveType = k.drive;
        helper->DifferantialType = k.diff;
        // One call applies both settings. For RWD with LOCK the front coefficient becomes 0, the
        // rear 1, and both axles and the transmission get a locking differential.
        helper->Change_DriveType();
        EXPECT_EQ(vc->axles[CarHelper::FRONT].powerCoefficient, k.front);
        EXPECT_EQ(vc->axles[CarHelper::REAR].powerCoefficient, k.rear);
        EXPECT_EQ(vc->axles[CarHelper::FRONT].differential.type, k.type);
        EXPECT_EQ(vc->axles[CarHelper::REAR].differential.type, k.type);
        EXPECT_EQ(vc->transmission.differential.type, k.type);
    }
    helper->Change_DifferantialType();
    // Four drive type changes and one differential change make five notices, each carrying the
    // helper itself.
    EXPECT_EQ(heard, std::vector<CarHelper*>(5, helper));
}

TEST_F(CarHelperTest, AVehicleWithOneAxleKeepsItsSetting) {
    GameObject* helperObj = GameObject::Create("Helper");
    auto* helper = helperObj->AddComponent<CarHelper>();
    // Rear drive would normally set the front axle to 0 and the rear one to 1.
    helper->DriveType = Vardo::DriveType::RWD;
    e.BeginConstruction();
    GameObject* cart = GameObject::Create("Cart");
    auto* vc = cart->AddComponent<VehicleController>();
    // With a single axle there is no rear entry to write to. The helper has to leave such a
    // vehicle alone, or it would reach past the end of the list and take the power from the only
    // axle.
    vc->axles.resize(1);
    cart->AddComponent<CarEvents>();
    e.EndConstruction();
    Frames(1);
    // Makes sure the cart was really announced; without that the coefficient would be unchanged
    // for the wrong reason.
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(vc->axles[0].powerCoefficient, 1);
}

TEST_F(CarHelperTest, TheImporterTakesTheFirstChildOnceAsked) {
    GameObject* holder = GameObject::Create("Holder");
    auto* importer = holder->AddComponent<CarImporter>();
    Frames(1);
    // The flag works as a one-time request. It is cleared even though the holder has no child to
    // take yet, so the request is not kept for later.
    importer->start = true;
    Frames(1);
    EXPECT_FALSE(importer->start);
    EXPECT_FALSE(importer->Car);
    GameObject* a = GameObject::Create("A");
    a->transform()->SetParent(holder->transform());
    GameObject::Create("B")->transform()->SetParent(holder->transform());
    Frames(1);
    // Children alone are not picked up, which also shows that the earlier request is gone.
    EXPECT_FALSE(importer->Car);
    importer->start = true;
    Frames(1);
    // A was attached before B, so it is the first child.
    EXPECT_EQ(importer->Car.get(), a);
}

}  // namespace

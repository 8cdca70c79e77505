// The driver in the cab of the game's own car on the first map, driven through the game's input: the
// hands stay on the wheel's rim at every steering angle while the wheel turns, the right hand takes
// the gear lever while the gearbox shifts, the needles follow the readout, the garage car's cab stays
// still, and the figure seated is the player's choice.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Templates.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UICamera.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/GUICarHUD.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/CarDriverIkManager.h"
#include "game/vehicle/CarInterior.h"
#include "game/vehicle/DiverNode.h"
#include "game/vehicle/WheelIk.h"

using namespace engine;

namespace {

// An angle as -180 .. 180.
float Signed(float a) { return Mathf::DeltaAngle(0, a); }

// Seats a driver in the loaded car, feeds steering and throttle through InputSystem, lets
// simulated time pass, and then compares bones, grips and needles with the values the car should
// show. The scene openers fill the three pointers below, and the tests read through them. The
// pointers belong to the car loaded at that moment, so a test that loads another car has to fetch
// them again.
class DriverFigureTest : public flowtest::FlowTest {
protected:
    GameObject* car = nullptr;
    CarInterior* cab = nullptr;
    CarDriverIkManager* driver = nullptr;

    // Returns once the loader holds a car that is also active in the scene; a car that is loaded
    // but still switched off does not count.
    void OpenWithCar(const std::string& scene) {
        Open(scene);
        ASSERT_TRUE(e.RunUntil([&] { return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR &&
                                            SceneCarLoader::Instance->LOADED_CAR->activeInHierarchy(); },
                               3));
        car = SceneCarLoader::Instance->LOADED_CAR.get();
        cab = car->GetComponent<CarInterior>();
        driver = car->GetComponent<CarDriverIkManager>();
        ASSERT_TRUE(cab && driver);
    }
    void OpenMap() {
        OpenWithCar(SCENES::MAP_02);
        // The map's tutorial opens on a first visit.
        Frames(2);
        // A scene without the tutorial's close button is accepted, so the helper also works when
        // the tutorial does not open.
        if (GameObject* close = At("UI Root/Tutorial/Close")) UICamera::Tap(close);
        Seconds(0.5);
    }
    // Null until the figure is seated, which happens about a quarter second after the car comes
    // on, so callers wait before they ask.
    Animator* Figure() const { return driver->charcter ? driver->charcter->GetComponent<Animator>() : nullptr; }
    // Signed, because a needle resting at -135 could equally be read as 225, and the comparisons
    // below need one form.
    static float Roll(const Ref<GameObject>& g) { return Signed(g->transform()->localEulerAngles().z); }
};

TEST_F(DriverFigureTest, AtEverySteeringAngleTheHandsStayOnTheTurningRimOfEveryCar) {
    OpenMap();
    const std::vector<std::string> cars = Templates::Paths(SceneCarLoader::kTemplatePrefix);
    // Pins the number of car templates, as an empty list would let the loop pass without checking
    // anything. Adding a template means changing this number.
    ASSERT_EQ(cars.size(), 7u);
    for (const std::string& path : cars) {
        const std::string name = path.substr(SceneCarLoader::kTemplatePrefix.size());
        // The car before ended at full lock. The wheel has to be straight again when the new car's
        // rest position is taken, or the distances below would start from a turned grip.
        InputSystem::Current().SetAxis("Horizontal", 0);
        SceneCarLoader::Instance->LoadCar(name);
        ASSERT_TRUE(e.RunUntil([&] { return SceneCarLoader::Instance->LOADED_CAR && SceneCarLoader::Instance->LOADED_CAR->activeInHierarchy(); }, 2));
        // The fixture's pointers still refer to the car before, so they are fetched anew from the
        // one just loaded.
        car = SceneCarLoader::Instance->LOADED_CAR.get();
        cab = car->GetComponent<CarInterior>();
        driver = car->GetComponent<CarDriverIkManager>();
        // Outlasts the quarter second before the figure is seated, so that Figure() has something
        // to return.
        Seconds(0.5);
        Animator* figure = Figure();
        ASSERT_TRUE(figure) << name;
        WheelIk* wheel = driver->wheelIk.get();
        Transform* lHand = figure->GetBoneTransform(HumanBodyBones::LeftHand);
        Transform* rHand = figure->GetBoneTransform(HumanBodyBones::RightHand);
        // Measured in the car's own space, so that movement of the car itself does not count as
        // movement of the grip.
        const Vector3 leftAtRest = car->transform()->InverseTransformPoint(wheel->lHand->position());
        for (float steer : {-1.0f, -0.6f, 0.0f, 0.3f, 1.0f}) {
            InputSystem::Current().SetAxis("Horizontal", steer);
            Seconds(1);
            auto* vc = car->GetComponent<VehicleController>();
            ASSERT_NEAR(vc->input.horizontal, steer, 1e-3f) << name;
            // Signed folds angles into -180 .. 180, so this comparison holds while MaxAngle stays
            // below 180.
            EXPECT_NEAR(Signed(cab->wheelConroller->transform()->localEulerAngles().y), cab->MaxAngle * steer, 0.5f)
                << name << " at " << steer;
            // The grips turn with the wheel, a quarter turn at full lock.
            const Vector3 left = car->transform()->InverseTransformPoint(wheel->lHand->position());
            // This is the chord between two points on a circle of radius 0.16: twice the radius
            // times the sine of half the turn. The turn is 90 degrees times the steering, hence
            // the 45. Full lock gives 2 * 0.16 * sin 45 = 0.226, a steering of 0.3 gives 0.075,
            // and the centre gives 0.
            EXPECT_NEAR((left - leftAtRest).magnitude(), 2 * 0.16f * std::sin(std::abs(steer) * 45 * Mathf::Deg2Rad), 0.005f)
                << name << " at " << steer;
            EXPECT_LT((lHand->position() - wheel->lHand->position()).magnitude(), 0.02f) << name << ": left hand at " << steer;
            EXPECT_LT((rHand->position() - wheel->rHandTarget->position()).magnitude(), 0.02f)
                << name << ": right hand at " << steer;
        }
    }
}

TEST_F(DriverFigureTest, TheSpeedometerNeedleFollowsTheSpeedAndTheRevCounterTheRpm) {
    OpenMap();
    ASSERT_TRUE(GUICarHUD::Instance);
    InputSystem::Current().KeyDown(KeyCode::UpArrow);
    // Taken before a frame runs with the key down, so it is the needle's position at rest.
    float first = Roll(cab->speedMeter);
    for (int i = 0; i < 4; ++i) {
        Seconds(1);
        const GUICarHUD& hud = *GUICarHUD::Instance;
        // The expected angle comes from the live readout, so the test does not depend on how fast
        // this car accelerates. Half the top speed, for example, puts the needle at -135 + 270 *
        // 0.5 = 0.
        EXPECT_NEAR(Roll(cab->speedMeter), CarInterior::NeedleAngle(-135, 135, hud.speed / cab->MaxSpeed), 0.5f);
        EXPECT_NEAR(Roll(cab->rpmMeter), CarInterior::NeedleAngle(-135, 135, hud.SlideData()), 0.5f);
    }
    EXPECT_GT(GUICarHUD::Instance->speed, 10);
    // Ten units of speed move the needle by 270 * 10 / MaxSpeed degrees, which would be 22.5 for a
    // MaxSpeed of 120. Without this check a car standing still would satisfy the loop.
    EXPECT_GT(Roll(cab->speedMeter) - first, 270 * 10 / cab->MaxSpeed);
    InputSystem::Current().KeyUp(KeyCode::UpArrow);
}

TEST_F(DriverFigureTest, WhileTheGearboxShiftsTheRightHandGoesToTheGearLeverAndThenBack) {
    OpenMap();
    auto* vc = car->GetComponent<VehicleController>();
    Transform* hand = Figure()->GetBoneTransform(HumanBodyBones::RightHand);
    Transform* knob = driver->diverNode->gearTarget.get();
    Transform* grip = driver->wheelIk->rHandTarget.get();
    InputSystem::Current().KeyDown(KeyCode::UpArrow);
    ASSERT_TRUE(e.RunUntil([&] { return vc->transmission.shifting(); }, 10)) << "the gearbox never shifted";
    // The hand travels to the lever and back during the shift, so the smallest distance over its
    // frames is kept instead of the distance at one chosen moment.
    float nearest = 1e9f;
    while (vc->transmission.shifting()) {
        Frames(1);
        nearest = std::min(nearest, (hand->position() - knob->position()).magnitude());
    }
    // The throttle is held until the shift is over and released before the hand's return is
    // measured.
    InputSystem::Current().KeyUp(KeyCode::UpArrow);
    EXPECT_LT(nearest, 0.05f);
    Seconds(0.5);
    EXPECT_LT((hand->position() - grip->position()).magnitude(), 0.02f);
}

TEST_F(DriverFigureTest, TheGarageCarsWheelAndNeedlesStayStill) {
    OpenWithCar(SCENES::MAIN);
    EXPECT_TRUE(cab->isGarage);
    InputSystem::Current().SetAxis("Horizontal", 1);
    Seconds(1);
    // Full steering input is applied above, so an angle of zero shows that the garage car ignores
    // it.
    EXPECT_NEAR(Signed(cab->wheelConroller->transform()->localEulerAngles().y), 0, 1e-3f);
    // -135 is where the dial's zero lies, as NeedleAngle(-135, 135, 0) gives.
    EXPECT_NEAR(Roll(cab->speedMeter), -135, 1e-3f);
    EXPECT_NEAR(Roll(cab->rpmMeter), -135, 1e-3f);
}

TEST_F(DriverFigureTest, TheStoredFigureIsSeatedAQuarterSecondAfterTheCarComesOn) {
    struct Case {
        const char* stored;  // null: none stored
        const char* seated;
        bool warned;
    };
    const Case cases[] = {{nullptr, "Driver_01", false}, {"Driver_02", "Driver_02", false}, {"Nobody", "Driver_01", true}};
    // Each case opens another scene than the one before, so a new car is spawned.
    bool garage = false;
    for (const Case& c : cases) {
        // Flips before use, so the three cases open the garage, the map and the garage again.
        garage = !garage;
        if (c.stored)
            PlayerPrefs::SetString(CarDriverIkManager::kCharacterKey, c.stored);
        else
            PlayerPrefs::DeleteKey(CarDriverIkManager::kCharacterKey);
        // Emptied before the scene opens, so that a warning found later belongs to this case.
        console.clear();
        OpenWithCar(garage ? SCENES::MAIN : SCENES::MAP_02);
        // The car came on this frame: nobody sits there yet, and a quarter second later the figure does.
        Seconds(0.2);
        // The checks at 0.2 and 0.3 seconds enclose the quarter second from both sides.
        EXPECT_FALSE(driver->charcter) << c.seated;
        Seconds(0.1);
        ASSERT_TRUE(driver->charcter) << c.seated;
        EXPECT_EQ(driver->charcter->name, c.seated);
        EXPECT_EQ(driver->charcter->transform()->parent(), driver->diverNode->playerSpwanPoint.get());
        EXPECT_EQ(ConsoleHas("No driver figure Character/Nobody"), c.warned);
        // Switched off and on again, the car keeps its one driver.
        car->SetActive(false);
        car->SetActive(true);
        Seconds(0.5);
        // Seating a second figure on the restart would make this 2.
        EXPECT_EQ(driver->diverNode->playerSpwanPoint->childCount(), 1);
    }
}

TEST(CarInteriorNeedle, TurnsBySpanTimesReadingUnclamped) {
    EXPECT_FLOAT_EQ(CarInterior::NeedleAngle(0, 270, 60.0f / 120), 135);
    // Readings above full scale turn the needle past its end: 150 / 120 = 1.25, and 1.25 * 270 =
    // 337.5.
    EXPECT_FLOAT_EQ(CarInterior::NeedleAngle(0, 270, 150.0f / 120), 337.5f);
    EXPECT_FLOAT_EQ(CarInterior::NeedleAngle(-135, 135, 0), -135);
    // The span counts by its size and not its direction, so swapped ends still turn upwards: 135 +
    // 270 * 0.5 = 270.
    EXPECT_FLOAT_EQ(CarInterior::NeedleAngle(135, -135, 0.5f), 270);
}

}  // namespace

// Body kits, the drivetrain page and the running gear, on the garage's displayed car.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/headless/Scenario.h"
#include "engine/vehicle/VehicleController.h"
#include "game/data/DB.h"
#include "game/flow/CarHelper.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/MoneyManager.h"
#include "game/vehicle/BodyParts.h"
#include "game/vehicle/MechanicSystem.h"

namespace {

using namespace engine;
const std::string kCar = "Lada_Niva_1990";

// Each test gets a fresh fixture, so the constructor opens the scene and runs 2.1 seconds first;
// LOADED_CAR and the page buttons are used without further waiting after that.
class KitsTest : public flowtest::FlowTest {
  protected:
    KitsTest() {
        Open(SCENES::MAIN);
        Seconds(2.1);
    }
    // Parses the text as scenario steps and runs those already due on the fixture's engine.
    // Success gives an empty string and failure gives the scenario's message, so comparing with ""
    // makes gtest print the reason. The steps here all start with 0, so they are due at once.
    std::string See(const std::string& lines) {
        Scenario s = Scenario::Parse(lines, "kits.scenario");
        return s.RunDue(e) ? "" : s.failure();
    }
    // The parts of a group that show, 1-based ("" for none).
    std::string Shown(const char* group) {
        // The numbers of the active parts are joined, so parts 1 and 3 together would give "13".
        // Comparing with "1" therefore also proves that 2 and 3 are hidden. These numbers are one
        // higher than the stored indices: stored 1 shows as "2".
        std::string shown;
        for (int i = 1; i <= 3; ++i)
            if (Active(kCar + "/Kits/" + group + "/" + group + "_" + std::to_string(i))) shown += std::to_string(i);
        return shown;
    }
    // The assertion sits in a helper, so a failed tap is reported but only leaves Tap; the calling
    // test carries on with its next line.
    void Tap(const std::string& path) { ASSERT_EQ(See("0 tap \"UI Root/PartsPage/" + path + "\"\n"), ""); }
    void OpenPage() { ASSERT_EQ(See("0 tap-text \"Body Kits\"\n"), ""); }
    // Tapping Close is followed by 0.6 seconds of running time, so checks after this call see the
    // car as it stays and not in the moment of the tap.
    void ClosePage() {
        ASSERT_EQ(See("0 tap-text Close\n"), "");
        Seconds(0.6);
    }
};

TEST_F(KitsTest, ANewCarShowsNoKitAndStepsBackToNoneKeepNone) {
    for (const char* g : {"FrontKit", "BackKit", "LightKit"}) EXPECT_EQ(Shown(g), "") << g;
    // This car offers no snorkel: a stored snorkel shows nothing and its selector stays away.
    EXPECT_EQ(At(kCar + "/Kits/SnorkelKit"), nullptr);
    // Stored indices count from 0 and -1 means no part. The save has to come before LoadCar,
    // because the new car takes its parts from the store.
    DB::SaveKitPartData(kCar, {-1, -1, 1, -1});
    SceneCarLoader::Instance->LoadCar(kCar);
    Seconds(0.6);
    OpenPage();
    EXPECT_FALSE(Active("UI Root/PartsPage/SnorkelKit/Body"));
    // The front selector must show at the same moment, which proves the page is open; otherwise
    // the missing snorkel selector would prove nothing.
    EXPECT_TRUE(Active("UI Root/PartsPage/FrontKit/Body"));

    // Next moves from none (-1) to index 0, which is part 1. The car does not own it, so the page
    // offers to sell it.
    Tap("FrontKit/Body/Next");
    EXPECT_EQ(Shown("FrontKit"), "1");
    EXPECT_EQ(Text("UI Root/PartsPage/FrontKit/Body/No"), "1");
    EXPECT_TRUE(Active("UI Root/PartsPage/FrontKit/Body/Buy"));
    // Back from the first part returns to none instead of wrapping to the last one, and with
    // nothing selected there is nothing to buy.
    Tap("FrontKit/Body/Back");
    EXPECT_EQ(Shown("FrontKit"), "");
    EXPECT_FALSE(Active("UI Root/PartsPage/FrontKit/Body/Buy"));
    ClosePage();
    EXPECT_EQ(Shown("FrontKit"), "");
    // The part was only previewed, so the store must still say -1.
    EXPECT_EQ(DB::Read_KitPartData(kCar).FrontKit, -1);
}

TEST_F(KitsTest, ABoughtPartStaysFittedAndAPreviewDoesNot) {
    // The first front bumper owned and fitted.
    Data::PartsData owned;
    // Owning and fitting are two separate records: pFront[0] marks the first front part as bought,
    // and the 0 in the kit data below puts it on the car. Both must be saved before the car is
    // loaded.
    owned.pFront[0] = true;
    DB::Save_PurchasePartList(kCar, owned);
    DB::SaveKitPartData(kCar, {0, -1, -1, -1});
    SceneCarLoader::Instance->LoadCar(kCar);
    Seconds(0.6);
    EXPECT_EQ(Shown("FrontKit"), "1");
    OpenPage();
    EXPECT_FALSE(Active("UI Root/PartsPage/FrontKit/Body/Buy"));
    Tap("FrontKit/Body/Next");
    EXPECT_EQ(Text("UI Root/PartsPage/FrontKit/Body/Buy/Price"), "1,500");
    // The balance is read just before buying, so the check holds whatever number of coins the
    // store starts with.
    const int coins = DB::Get_Coin().Coin;
    Tap("FrontKit/Body/Buy");
    EXPECT_EQ(DB::Get_Coin().Coin, coins - 1500);
    // Buying sets the flag at index 1, the second part, and the Buy button goes away without the
    // page being opened again.
    EXPECT_TRUE(DB::Read_PurchasePartList(kCar).pFront[1]);
    EXPECT_FALSE(Active("UI Root/PartsPage/FrontKit/Body/Buy"));
    Tap("FrontKit/Body/Next");  // the third, only looked at
    EXPECT_EQ(Shown("FrontKit"), "3");
    ClosePage();
    // Closing drops the unbought third part and goes back to the last bought one. That is shown
    // part 2, stored as index 1, so the purchase also fitted it.
    EXPECT_EQ(Shown("FrontKit"), "2");
    EXPECT_EQ(DB::Read_KitPartData(kCar).FrontKit, 1);

    // Short of coins: the coins blink and nothing changes.
    MoneyManager::Instance->AddMoney(999 - DB::Get_Coin().Coin);
    OpenPage();
    // The light kit goes from none to its first part, index 0, which this car does not own.
    Tap("LightKit/Body/Next");
    Tap("LightKit/Body/Buy");
    EXPECT_EQ(DB::Get_Coin().Coin, 999);
    EXPECT_FALSE(DB::Read_PurchasePartList(kCar).pLights[0]);
    EXPECT_TRUE(Active("UI Root/PartsPage/LightKit/Body/Buy"));
    // No time has run since the refused purchase, so the label reading 999 must already be red.
    EXPECT_EQ(See("0 expect color 999 255 0 0\n"), "");
    ClosePage();
    EXPECT_EQ(Shown("LightKit"), "");
}

TEST_F(KitsTest, TheDrivetrainButtonsStepThroughTheChoicesAndTheOverlayShowsThemForTwoSeconds) {
    OpenPage();
    std::vector<std::string> drives;
    // Four taps are one more than the three choices, so the last one shows that the list wraps
    // round: after ALL comes FWD again.
    for (int i = 0; i < 4; ++i) {
        Tap("Mechanic/Drive");
        drives.push_back(Text("UI Root/PartsPage/Mechanic/Drive/Value"));
        if (drives.back() == "FWD") {
            EXPECT_TRUE(Active("UI Root/PartsPage/Mechanic/FWD_Arrow"));
            EXPECT_FALSE(Active("UI Root/PartsPage/Mechanic/RWD_Arrow"));
        }
    }
    // The scene starts in ALL.
    EXPECT_EQ(drives, (std::vector<std::string>{"FWD", "RWD", "ALL", "FWD"}));
    VehicleController* vc = SceneCarLoader::Instance->LOADED_CAR->GetComponent<VehicleController>();
    // The fourth tap left the car in FWD, so the second axle must receive no power at all.
    EXPECT_FLOAT_EQ(vc->axles[1].powerCoefficient, 0);

    // Two taps lead from FWD through RWD to ALL, so that both axles are driven when the
    // differential is locked.
    Tap("Mechanic/Drive");
    Tap("Mechanic/Drive");  // ALL
    Tap("Mechanic/Differential");  // LOCK
    EXPECT_EQ(Text("UI Root/PartsPage/Mechanic/Differential/Value"), "LOCK");
    EXPECT_EQ(vc->axles[0].differential.type, DifferentialType::Locking);
    for (const char* mark : {"FWD_Drive", "RWD_Drive", "FWD_Lock", "RWD_Lock"})
        EXPECT_TRUE(Active(std::string("UI Root/MechanicOverlay/") + mark)) << mark;
    EXPECT_FALSE(Active("UI Root/MechanicOverlay/FWD_UnLock"));
    // Each wait is shorter than two seconds, but together they make 3.0 seconds since LOCK was
    // chosen. The overlay can only still be up if the second tap restarted its time; the later 0.6
    // brings that to 2.1 and hides it.
    Seconds(1.5);
    Tap("Mechanic/Differential");  // OPEN, the two seconds start again
    Seconds(1.5);
    EXPECT_TRUE(Active("UI Root/MechanicOverlay/FWD_UnLock"));
    EXPECT_FALSE(Active("UI Root/MechanicOverlay/FWD_Lock"));
    Seconds(0.6);
    EXPECT_FALSE(Active("UI Root/MechanicOverlay/FWD_UnLock"));
    // Kept for the car: the next car of this kind gets it.
    Tap("Mechanic/Differential");
    // The values in memory are set to the opposite of what was chosen, so ALL and LOCK below can
    // only come from what ReadChoice loads for this car.
    CarHelper::Instance->DriveType = Vardo::DriveType::FWD;
    CarHelper::Instance->DifferantialType = Vardo::DifferantialType::OPEN;
    CarHelper::Instance->ReadChoice(kCar);
    EXPECT_EQ(CarHelper::Instance->DriveType, Vardo::DriveType::ALL);
    EXPECT_EQ(CarHelper::Instance->DifferantialType, Vardo::DifferantialType::LOCK);
}

TEST_F(KitsTest, TheRunningGearFollowsTheWheels) {
    GameObject* car = SceneCarLoader::Instance->LOADED_CAR.get();
    Transform* hub = car->transform()->Find("Wheels/FrontLeft/Wheel/Hub");
    Transform* coil = car->transform()->Find("RunningGear/FrontLeft_Coil");
    Transform* spring = car->transform()->Find("RunningGear/FrontLeft_Coil/Spring");
    Transform* lower = car->transform()->Find("RunningGear/FrontLeft_CoilLower");
    Transform* disc = car->transform()->Find("RunningGear/FrontLeft_Disk");
    Transform* joint = car->transform()->Find("RunningGear/FrontLeft_Joint");
    // The checks below dereference all six transforms, so a missing part has to end the test here.
    ASSERT_TRUE(hub && coil && spring && lower && disc && joint);
    // Wherever the wheel's controller puts the wheel, the parts meet it by the frame's end.
    Frames(2);
    EXPECT_LT(Vector3::Distance(lower->position(), hub->position()), 1e-3f);
    EXPECT_LT(Vector3::Distance(joint->position(), hub->position()), 1e-3f);
    // The spring is stretched along its own z axis until its scale equals the distance to the hub:
    // with the hub 0.3 away, the z scale must be 0.3.
    EXPECT_NEAR(spring->localScale().z, Vector3::Distance(spring->position(), hub->position()), 1e-3f);
    // Both vectors have length 1, so a dot product above 0.999 means the coil points at the hub to
    // within about 2.6 degrees.
    EXPECT_GT(Vector3::Dot(coil->forward(), (hub->position() - coil->position()).normalized()), 0.999f);
    EXPECT_GT(Vector3::Dot(disc->forward(), (hub->position() - disc->position()).normalized()), 0.999f);
}

}  // namespace

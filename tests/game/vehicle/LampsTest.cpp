// The car's lamps: the lights page on the garage car, what is stored, and the brake lamps on the road.
#include <gtest/gtest.h>

#include "content/testtrack/TestTrack.h"
#include "content/ui/DrivingControls.h"
#include "engine/core/Transform.h"
#include "engine/headless/Scenario.h"
#include "engine/input/Input.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/LightSystem.h"

namespace {

using namespace engine;
const std::string kCar = "Lada_Niva_1990";

// Returns the shared mesh pointer, so the tests compare which mesh is shown and not its geometry.
// Nothing in the chain is checked for null: the lamp name must exist on the car.
MeshPtr Lens(GameObject* car, const char* lamp) {
    return car->transform()->Find(std::string("Lights/") + lamp + "/LightBody")->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
}
// The flare's colour is converted to whole channel values, which lets the tests compare it exactly
// with a Color32.
Color32 Flare(GameObject* car, const char* lamp) {
    return Color32(car->transform()->Find(std::string("Lights/") + lamp + "/FlarePoint")->gameObject()->GetComponent<LensFlare>()->color);
}

class LightsPageTest : public flowtest::FlowTest {
  protected:
    LightsPageTest() {
        Open(SCENES::MAIN);
        Seconds(2.1);
    }
    std::string See(const std::string& lines) {
        Scenario s = Scenario::Parse(lines, "lights.scenario");
        return s.RunDue(e) ? "" : s.failure();
    }
    // The car is fetched anew on every call, because LoadCar replaces it; a pointer kept from
    // before a load would refer to the old car.
    GameObject* Car() const { return SceneCarLoader::Instance->LOADED_CAR.get(); }
    LightSystem* Lights() const { return Car()->GetComponent<LightSystem>(); }
    // Finds the mesh the displayed car lists for a lamp type and shape index, or nullptr when it
    // lists no such pair. The same index exists for both front and back lamps, so the type has to
    // match as well.
    MeshPtr Shape(Vardo::LightType type, int index) const {
        for (const LightMesh& m : Lights()->lightMeshes)
            if (m.LightType == type && m.index == index) return m.mesh;
        return nullptr;
    }
};

TEST_F(LightsPageTest, ACarNeverCustomisedShowsItsStockLampsInTheDefaultColours) {
    EXPECT_EQ(Lens(Car(), "HeadLight_L"), Shape(Vardo::LightType::FrontLight, 0));
    EXPECT_EQ(Lens(Car(), "TailLight_R"), Shape(Vardo::LightType::BackLight, 0));
    EXPECT_EQ(Flare(Car(), "HeadLight_R"), Color32(60, 60, 60, 255));
    EXPECT_EQ(Flare(Car(), "TailLight_L"), Color32(89, 4, 0, 255));
    // The head lamps throw their beams forward and a little down; the garage car's brake lamps glow.
    for (const char* lamp : {"HeadLight_L", "HeadLight_R"}) {
        auto* beam = Car()->transform()->Find(std::string("Lights/") + lamp + "/Beam")->gameObject()->GetComponent<Light>();
        // A missing or disabled beam ends the test here, before its type and direction are read.
        ASSERT_TRUE(beam && beam->isActiveAndEnabled()) << lamp;
        EXPECT_EQ(beam->type, LightType::Spot);
        Vector3 dir = beam->transform()->forward();
        // A dot product above 0.9 keeps the beam within about 26 degrees of the car's forward
        // direction; the negative y below makes it point downwards.
        EXPECT_GT(Vector3::Dot(dir, Car()->transform()->forward()), 0.9f);
        EXPECT_LT(dir.y, 0);
    }
    EXPECT_TRUE(Active(kCar + "/Lights/TailLight_L/BrakeGlow"));
}

TEST_F(LightsPageTest, AShapeAndAColourTakeAQuarterSecondAndAreStoredWhenThePageCloses) {
    ASSERT_EQ(See("0 tap-text Lights\n0 tap \"UI Root/LightsPage/Front/Shape2\"\n"
                  "0 tap \"UI Root/LightsPage/Back/Colour1\"\n"),
              "");
    // No time has passed since the taps, so the old lens must still be there. The 0.3 seconds that
    // follow are just more than the quarter second the change takes.
    EXPECT_EQ(Lens(Car(), "HeadLight_L"), Shape(Vardo::LightType::FrontLight, 0));
    Seconds(0.3);
    EXPECT_EQ(Lens(Car(), "HeadLight_L"), Shape(Vardo::LightType::FrontLight, 2));
    EXPECT_EQ(Lens(Car(), "HeadLight_R"), Shape(Vardo::LightType::FrontLight, 2));
    // If two shapes shared one mesh, the checks above would pass without any change on the car, so
    // the meshes must differ.
    EXPECT_NE(Shape(Vardo::LightType::FrontLight, 2), Shape(Vardo::LightType::FrontLight, 0));
    EXPECT_EQ(Flare(Car(), "TailLight_R"), Color32(255, 30, 15, 255));
    // The tail lamps keep their shape, the head lamps their colour.
    EXPECT_EQ(Lens(Car(), "TailLight_R"), Shape(Vardo::LightType::BackLight, 0));
    EXPECT_EQ(Flare(Car(), "HeadLight_R"), Color32(60, 60, 60, 255));
    EXPECT_EQ(DB::Read_CarLightSetting(kCar).frontIndex, 0);  // nothing stored yet

    ASSERT_EQ(See("0 tap-text Close\n"), "");
    // The page has only just been closed, so this read shows that closing it writes both the shape
    // and the colour.
    Data::CarLightData d = DB::Read_CarLightSetting(kCar);
    EXPECT_EQ(d.frontIndex, 2);
    EXPECT_EQ(d.BackColor(), Color32(255, 30, 15, 255));

    // A car made afterwards shows the stored choice.
    SceneCarLoader::Instance->LoadCar(kCar);
    Seconds(0.6);
    EXPECT_EQ(Lens(Car(), "HeadLight_L"), Shape(Vardo::LightType::FrontLight, 2));
    EXPECT_EQ(Flare(Car(), "TailLight_L"), Color32(255, 30, 15, 255));

    // Reset, then leaving the page, stores the defaults.
    Seconds(0.6);
    // All three taps run at once and no time follows, so the store and the lens must both hold the
    // defaults by the time the page has closed.
    ASSERT_EQ(See("0 tap-text Lights\n0 tap-text Reset\n0 tap-text Close\n"), "");
    d = DB::Read_CarLightSetting(kCar);
    EXPECT_EQ(d.frontIndex, 0);
    EXPECT_EQ(d.BackColor(), Color32(89, 4, 0, 255));
    EXPECT_EQ(Lens(Car(), "HeadLight_L"), Shape(Vardo::LightType::FrontLight, 0));
}

// A car on a test slab driven through the map's controls, as the track tests drive.
class BrakeLampsTest : public flowtest::FlowTest {
  protected:
    BrakeLampsTest() {
        content::DrivingHud(CreateUIRoot());
        content::BuildSlab(-100, 100, -100, 300);
        car = content::SpawnCar(kCar, {0, 0, 0}, Quaternion::identity());
        Seconds(3.5);  // the engine starts two seconds in
    }
    // Runs even when an assertion ends the test early, so no held throttle or brake stays behind
    // in the input system.
    ~BrakeLampsTest() override { InputSystem::Current().ClearAxis("Vertical"); }
    // True only when both tail lamps glow; one dark lamp is enough to make it false.
    bool Lit() const { return Active(kCar + "/Lights/TailLight_L/BrakeGlow") && Active(kCar + "/Lights/TailLight_R/BrakeGlow"); }
    // Points to the car that SpawnCar returned and is not deleted here. The test asserts it before
    // use.
    GameObject* car;
};

TEST_F(BrakeLampsTest, TheBrakeLampsGlowWhileBrakingAndGoDarkTheFrameAfter) {
    ASSERT_TRUE(car);
    EXPECT_FALSE(Lit());
    InputSystem::Current().SetAxis("Vertical", 1);
    Seconds(2);
    // The car must really be rolling forward, so that the reversed axis below acts as a brake.
    ASSERT_GT(car->GetComponent<VehicleController>()->forwardSpeed(), 2);
    EXPECT_FALSE(Lit());
    InputSystem::Current().SetAxis("Vertical", -1);
    // The lamps get two frames to follow each change of input, both when lighting and when going
    // dark.
    Frames(2);
    EXPECT_TRUE(Lit());
    InputSystem::Current().SetAxis("Vertical", 0);
    Frames(2);
    EXPECT_FALSE(Lit());
    // The hand brake (the space bar on a desktop) keeps them lit.
    InputSystem::Current().KeyDown(KeyCode::Space);
    Frames(2);
    EXPECT_TRUE(Lit());
    // The axis is already at 0 here, so the released key is the only thing that can turn the lamps
    // off.
    InputSystem::Current().KeyUp(KeyCode::Space);
    Frames(2);
    EXPECT_FALSE(Lit());
}

}  // namespace

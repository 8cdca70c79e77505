// Every car template carries its ground parts, and the figures file's faults are reported.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/cars/CarData.h"
#include "content/cars/GroundParts.h"
#include "content/testtrack/TestTrack.h"
#include "engine/core/DataFile.h"
#include "engine/core/Templates.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Renderer.h"
#include "engine/tyres/Tyres.h"
#include "engine/vehicle/SkidmarkGenerator.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/controls/CustomInput.h"
#include "game/data/DB.h"
#include "game/terrain/ColliderPartical.h"
#include "game/terrain/DeformHitDetect.h"
#include "game/terrain/DirtyMaterials.h"
#include "game/terrain/MudParticleSystem.h"
#include "game/vehicle/CarBuilder.h"
#include "game/vehicle/PressureSystem.h"
#include "game/vehicle/WheelBlur.h"
#include "game/vehicle/WheelMaterial.h"
#include "game/vehicle/WheelSetSystem.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// The fixture registers the game's content and opens prefs in a temporary folder, so tunings and
// wheel choices saved by a test stay with that test. One test instantiates each car template in
// turn and checks that its ground components are there and point at that car's own parts. Another
// saves a tuning and a wheel choice first and checks the car that stands on the ground afterwards.
// The last needs no car: it feeds faulty figures to the parser and reads the messages.
class CarGroundPartsTest : public testsupport::EngineTest {
  protected:
    // Members are built before this body runs, so dir already exists when the prefs file is placed
    // in it.
    CarGroundPartsTest() {
        content::RegisterContent();
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
    }
    // The prefs are closed here because dir is destroyed only after this body, and the file must
    // not be open by then.
    ~CarGroundPartsTest() override { PlayerPrefs::Close(); }
    testsupport::TempDir dir;
};

TEST_F(CarGroundPartsTest, EveryCarCarriesItsTuningWheelsDirtProbesAndSplashes) {
    ASSERT_FALSE(content::Cars().cars.empty());
    for (const auto& [name, f] : content::Cars().cars) {
        SCOPED_TRACE(name);
        GameObject* car = Instantiate(*Resources::Load("CARS/" + name), {0, 0, 0}, Quaternion::identity());
        auto* vc = car->GetComponent<VehicleController>();
        auto* builder = car->GetComponent<CarBuilder>();
        // Checked with ASSERT because the lines below dereference both pointers.
        ASSERT_TRUE(builder && vc);
        EXPECT_TRUE(car->GetComponent<PressureSystem>());
        // Comparing with this car's own controller, not just with null, shows that the reference
        // points into the instantiated copy.
        EXPECT_TRUE(car->GetComponent<MudParticleSystem>()->vc.get() == vc);
        EXPECT_TRUE(car->GetComponent<SkidmarkGenerator>());
        // Wheels, discs and disc points for the builder, tyres for the resizer.
        const Vardo::CarBuilder_Wheels& cw = builder->CarWheels;
        // One or two corners stand for each group of parts: a front and a rear wheel, a front and
        // a rear disc, and likewise for the disc points.
        for (const Ref<GameObject>* o : {&cw.FrontLeft, &cw.RearRight, &cw.FrontLeftDisc, &cw.RearRightDisc,
                                         &cw.FrontRightDiscPoint, &cw.RearLeftDiscPoint})
            EXPECT_TRUE(*o);
        EXPECT_TRUE(builder->wheelResizer.FrontLeft_Tyre && builder->wheelResizer.RearRight_Tyre);
        EXPECT_LT(builder->minWidthDistance, 1);
        // At least three tyres, each with its own plain and soft material, and three rims.
        auto* set = car->GetComponent<WheelSetSystem>();
        // A minimum, not an exact count, so tyres can be added to the content freely. The stored
        // choice in the next test picks tyre 2, which needs at least three.
        ASSERT_GE(set->WheelList.size(), 3u);
        ASSERT_GE(set->RimList.size(), 3u);
        for (const auto& t : set->WheelList) {
            ASSERT_TRUE(t.mesh && t.material && t.softMaterial);
            EXPECT_NE(t.material, t.softMaterial);
        }
        EXPECT_EQ(set->WheelMain.size(), 4u);
        EXPECT_EQ(set->RimMain.size(), 4u);
        EXPECT_EQ(car->GetComponent<WheelMaterial>()->tiremesh.size(), 4u);
        // The shell, its trim and bumpers, the glass, and a canvas cover where the car has one.
        const std::size_t dirty = car->GetComponent<DirtyMaterials>()->meshRenderer.size();
        // The expected count depends on the car: 5 renderers if it has a Body/Cover child,
        // otherwise 4.
        EXPECT_EQ(dirty, car->transform()->Find("Body/Cover") ? 5u : 4u);
        // Front left and rear right together cover both axles and both sides. For each, the blur
        // below its visual must refer to that same wheel and not to another one.
        for (WheelController* w : {vc->axles[0].leftWheel.get(), vc->axles[1].rightWheel.get()}) {
            EXPECT_TRUE(w->GetComponent<DeformHitDetect>());
            EXPECT_TRUE(w->visual->GetComponentInChildren<WheelBlur>()->WC.get() == w);
        }
        EXPECT_EQ(car->GetComponentsInChildren<ColliderPartical>().size(), 2u);
        // All cars are placed at the origin, so the old one is destroyed and a frame is run before
        // the next is made.
        Destroy(car);
        Frames(1);
    }
}

TEST_F(CarGroundPartsTest, AStoredTuningAndWheelChoiceAreWhatTheCarIsBuiltWith) {
    // The first car in the table will do. Its name finds the template and the figures, while its
    // key finds the saved data, so the two must not be swapped.
    const auto& [name, f] = *content::Cars().cars.begin();
    const std::string key = f.key;
    // Starting from the defaults leaves the rear pressure at 0.5, which is checked on tyre 3 to
    // show that only the front pair changed.
    Data::TuningData t = DB::Tuning_Defaults();
    t.WheelSize = 1;
    t.WheelFrontPressure = 0.2f;
    DB::Save_TuningData(key, t);
    Data::WheelSetData choice;
    choice.WheelIndex = 2;
    choice.RimIndex = 1;
    DB::SaveWheelSelect(key, choice);
    // The ground has to be there before the car, which would otherwise have nothing to settle on.
    content::BuildFlatGround(200);
    GameObject* car = Instantiate(*Resources::Load("CARS/" + name), {0, 0, 0}, Quaternion::identity());
    // Player input is switched off so that the car is left to settle by itself during the next two
    // seconds.
    car->GetComponent<CustomInput>()->SetEnabled(false);
    Seconds(2);
    auto* vc = car->GetComponent<VehicleController>();
    const content::GroundPartFigures g = content::GroundPartsFor(name);
    auto* tyres = car->GetComponent<TyreVehicle>();
    // A size slider of 1 takes the upper end of this car's size range, so the expected radius is
    // the car's own wheel radius times size[1].
    EXPECT_FLOAT_EQ(tyres->connection(0).radius(), f.wheelRadius * g.size[1]);
    EXPECT_FLOAT_EQ(tyres->connection(0).pressure(), 0.2f);
    EXPECT_FLOAT_EQ(tyres->connection(3).pressure(), 0.5f);
    auto* set = car->GetComponent<WheelSetSystem>();
    EXPECT_EQ(set->WheelMain[0]->GetComponent<MeshRenderer>()->sharedMaterial(), set->WheelList[2].material);
    EXPECT_EQ(set->RimMain[3]->GetComponent<MeshFilter>()->sharedMesh(), set->RimList[1].mesh);
    // Bigger wheels lift the car; it still stands on all four.
    for (WheelController* w : vc->wheels()) EXPECT_TRUE(w->isGrounded());
    // The car's origin must end up higher than the 0 it was placed at.
    EXPECT_GT(car->transform()->position().y, 0.02f);
}

TEST(GroundPartFigures, FaultsAreReportedNamingTheFileAndTheCar) {
    // Each fault is patched into the shipped file, which gives every shared figure.
    const nlohmann::json shipped =
        nlohmann::json::parse(*engine::ReadTextFile(content::ContentDir() + "/cars/wheels.json"));
    // A merge patch joins objects key by key but replaces arrays whole, so {"size": [1]} really
    // leaves one entry and {"tyres": []} none. Text that is not an object is passed on as it is.
    // The shipped figures are copied for each case, so no fault carries over to the next.
    auto patched = [&](const char* patch) {
        nlohmann::json p = nlohmann::json::parse(patch);
        if (!p.is_object()) return std::string(patch);
        nlohmann::json j = shipped;
        j.merge_patch(p);
        return j.dump();
    };
    struct Case {
        const char* json;
        const char* says;
    };
    // Each message names the path down to the faulty element: in [0.8, 90] the first number is
    // accepted and only travel[1] is reported. The defaultTyre case relies on index 3 being out of
    // range, so a fourth tyre in the shipped file would make it valid and the case would need a
    // higher number.
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"tuning": {"size": [1]}})", "tuning.size: expected [slider 0, slider 1]"},
        {R"({"tuning": {"travel": [0.8, 90]}})", "tuning.travel[1]: expected a number 0.2 .. 3"},
        {R"({"tyres": []})", "tyres: expected a list of at least 1"},
        {R"({"rims": [{"size": 0.5}]})", "rims[0].name: missing, expected a text"},
        {R"({"defaultTyre": 3})", "defaultTyre: expected the index of one of the tyres"},
        {R"({"cars": {"Jeep": {"splash": "lots"}}})", "cars.Jeep.splash: expected a whole number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        content::GroundPartFigures g =
            content::ParseGroundParts(patched(c.json), "Jeep", "wheels.json", errors);
        // One fault must give exactly one message, with no follow-up errors. ASSERT also protects
        // the reads of errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_NE(errors[0].find("wheels.json"), std::string::npos);
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        // Even after a fault the parser hands back figures whose default tyre is not negative.
        EXPECT_GE(g.defaultTyre, 0);
    }
    std::vector<std::string> errors;
    // A car's own entry wins over the shared figure: 7 replaces 4, and the 1 of the other car has
    // no effect.
    auto g = content::ParseGroundParts(
        patched(R"({"splash": 4, "cars": {"Jeep": {"splash": 7}, "Other": {"splash": 1}}})"), "Jeep",
        "wheels.json", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(g.splash, 7);
}

}  // namespace

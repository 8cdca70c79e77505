// The car templates and the figures file they are built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/cars/CarData.h"
#include "content/testtrack/TestTrack.h"
#include "engine/core/Templates.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/cameras/CameraRigiBody.h"
#include "game/controls/CustomInput.h"
#include "game/data/CarBonus.h"
#include "game/data/CarPriceData.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/flow/CarEvents.h"
#include "game/flow/CarPlayer.h"
#include "game/hauling/AttachmentV2.h"
#include "game/vehicle/DamageSystem.h"
#include "game/vehicle/FuelSystem.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;

// Each string serves twice, as the template's path after "CARS/" and as the key into
// content::Cars().cars, so one loop can build a car and look up the figures it must match. The
// first test compares this list's length with the number of templates, so a car added to the
// content needs its name here too.
const std::vector<std::string> kCars = {
    "UAZ_315195_Hunter_2012", "International_Scout_II_1976", "Mahindra_Thar_2010",      "Lada_Niva_1990",
    "Zil_Truck_2015",         "Land-Rover_Discovery_2003",   "Jeep_Grand_Cherokee_1998"};

class CarTemplatesTest : public testsupport::EngineTest {
  protected:
    // Googletest builds a new fixture object for each test, so the content is registered before
    // the body of each one asks for a template.
    CarTemplatesTest() { content::RegisterContent(); }
};

TEST_F(CarTemplatesTest, EveryCarHasATemplateCarryingItsFiguresAndParts) {
    // Equal counts, together with the load of each name below, mean that no template exists that
    // this list leaves out.
    EXPECT_EQ(engine::Templates::Paths("CARS/").size(), kCars.size());
    for (const std::string& name : kCars) {
        const engine::Template* t = engine::Resources::Load("CARS/" + name);
        // An assertion and not an expectation, because the pointer is dereferenced two lines on;
        // it ends the whole test, so the cars after a missing one go unchecked.
        ASSERT_NE(t, nullptr) << name;
        const content::CarFigures& f = content::Cars().cars.at(name);
        GameObject* car = engine::Instantiate(*t, {0, 0, 0}, engine::Quaternion::identity());
        ASSERT_NE(car, nullptr) << name;
        EXPECT_EQ(car->tag, "Car");
        EXPECT_EQ(car->GetComponent<ItemKey>()->Key, name);
        EXPECT_EQ(car->GetComponent<CarPriceData>()->CarPrice, f.price);
        EXPECT_EQ(car->GetComponent<CarBonus>()->Bonus, f.bonus);
        EXPECT_NE(car->GetComponent<CustomInput>(), nullptr);
        EXPECT_NE(car->GetComponent<FuelSystem>(), nullptr);
        ASSERT_NE(car->GetComponent<DamageSystem>(), nullptr) << name;
        EXPECT_FLOAT_EQ(car->GetComponent<DamageSystem>()->DamageTolarance, f.damageTolerance);
        auto* player = car->GetComponent<CarPlayer>();
        ASSERT_NE(player, nullptr);
        // Compared by address: the player has to hold the very attachment that sits in this car's
        // own hierarchy.
        EXPECT_EQ(player->attachment.get(), car->GetComponentInChildren<AttachmentV2>());
        EXPECT_FLOAT_EQ(car->GetComponent<engine::Rigidbody>()->mass(), f.mass);
        // Body, cabin, hitch, the splash triggers at the front and back, and the water probe.
        EXPECT_EQ(car->GetComponentsInChildren<engine::BoxCollider>().size(), 6u);
        EXPECT_NE(car->GetComponent<CarEvents>(), nullptr);
        // The model's parts under the names the game finds them by, the four lamps with their points,
        // the spare wheel where the real car carries one, and tyre, rim, brake disc and blur mesh on
        // each of the four wheels.
        for (const char* part : {"Body", "Body/Trim", "Body/Bumpers", "Cabin",
                                 "Lights/HeadLight_L/LightBody", "Lights/HeadLight_R/LightBody",
                                 "Lights/TailLight_L/LightBody", "Lights/TailLight_R/LightBody"}) {
            engine::Transform* at = car->transform()->Find(part);
            ASSERT_TRUE(at) << name << " " << part;
            EXPECT_NE(at->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr) << name << " " << part;
        }
        EXPECT_TRUE(car->transform()->Find("Lights/HeadLight_L/FlarePoint")) << name;
        for (const char* part : {"Cabin/Interior", "Cabin/SteeringColumn/SteeringWheel/Rim", "Cabin/Gauges/Speedometer/Needle",
                                 "Cabin/Gauges/RevCounter/Needle", "Cabin/GearLever", "Cabin/Driver/Seat"})
            EXPECT_TRUE(car->transform()->Find(part)) << name << " " << part;
        const bool spare = f.shape.spare != content::BodyShape::Spare::None;
        // Both sides are truth values, so a spare wheel on a car whose shape says None fails just
        // as a missing one does.
        EXPECT_EQ(car->transform()->Find("SpareWheel/Tyre") != nullptr, spare) << name;
        for (const char* wheel : {"FrontLeft", "FrontRight", "RearLeft", "RearRight"})
            for (const char* part : {"Tyre", "Rim", "Disc", "Blur"})
                EXPECT_TRUE(car->transform()->Find(std::string("Wheels/") + wheel + "/Wheel/" + part)) << name;
        // The paint is what the paint page and the dirt write into.
        auto paint = car->transform()->Find("Body")->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial();
        EXPECT_EQ(paint->kind(), engine::MaterialKind::Opaque);
        // The colour from the figures file is kept under _1DecalColor; for the properties below
        // only their presence is checked, not their values.
        EXPECT_EQ(paint->GetColor("_1DecalColor"), f.bodyColor) << name;
        for (const char* p : {"_Color", "_DirtColor", "_DirtIntensity", "_MudIntensity"}) EXPECT_TRUE(paint->HasProperty(p)) << p;
        EXPECT_EQ(car->transform()->Find("Cabin")->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial()->kind(),
                  engine::MaterialKind::Transparent);
        for (auto* filter : car->GetComponentsInChildren<engine::MeshFilter>())
            EXPECT_GT(filter->sharedMesh()->vertexCount(), 0);
        engine::Transform* fl = car->transform()->Find("Wheels/FrontLeft");
        engine::Transform* rr = car->transform()->Find("Wheels/RearRight");
        ASSERT_TRUE(fl && rr);
        // One diagonal pair of wheels gives both distances: front minus rear along z is the
        // wheelbase, right minus left along x is the track. The signs matter too, since a car
        // built back to front or mirrored would give a negative distance.
        EXPECT_NEAR(fl->localPosition().z - rr->localPosition().z, f.wheelbase, 1e-4);
        EXPECT_NEAR(rr->localPosition().x - fl->localPosition().x, f.track, 1e-4);
        EXPECT_EQ(fl->gameObject()->tag, "Front_Wheel");
        EXPECT_EQ(rr->gameObject()->tag, "Back_Wheel");
        engine::Destroy(car);
    }
    Frames(1);
}

TEST_F(CarTemplatesTest, EveryCarRestsOnItsWheelsAndDrivesOff) {
    // Laid once and shared by all the cars, which take their turns on it at the same spot.
    content::BuildFlatGround(400);
    for (const std::string& name : kCars) {
        GameObject* car = engine::Instantiate(*engine::Resources::Load("CARS/" + name), {0, 0, 0},
                                              engine::Quaternion::identity());
        auto* vc = car->GetComponent<engine::VehicleController>();
        ASSERT_NE(vc, nullptr) << name;
        ASSERT_EQ(vc->wheels().size(), 4u) << name;
        // The springs need time to settle; checked at once, the height would only repeat the
        // position the car was built at.
        Seconds(2);
        // The springs carry the car about where it was built: its origin on the ground, all four wheels down.
        EXPECT_NEAR(car->transform()->position().y, 0, 0.05) << name;
        for (auto* w : vc->wheels()) EXPECT_TRUE(w->isGrounded()) << name;
        // Its input part starts the engine; the gas comes the way a game controller gives it.
        Seconds(1);
        EXPECT_TRUE(vc->engine.isRunning()) << name;
        // The axis is set on the input system and not on this car, so it acts on whichever car
        // reads it.
        engine::InputSystem::Current().SetAxis("Vertical", 1);
        Seconds(5);
        // Cleared before the next car is built, which would otherwise find the gas already down
        // during the two seconds it should stand still.
        engine::InputSystem::Current().ClearAxis("Vertical");
        EXPECT_GT(vc->forwardSpeed(), 4) << name;
        // The car faces along z, so x is its sideways drift: it may leave the straight line by
        // half a metre at most.
        EXPECT_NEAR(car->transform()->position().x, 0, 0.5) << name;
        engine::Destroy(car);
        // The next car is built at the same origin, so this one is destroyed and a frame passes
        // first.
        Frames(1);
    }
}

// Wheels in ruts deeper than they reach: the body comes down on the ridge between them and rests there,
// its underside on the ground of the digging grid (0.125 m), neither held above it nor sunk into it.
TEST_F(CarTemplatesTest, EveryCarHighCentredInDeepRutsRestsItsBodyOnTheRidge) {
    // 257 samples span 256 cells, and 32 m / 256 gives the 0.125 m grid named above; changing the
    // resolution or the size alone changes that spacing.
    constexpr int kRes = 257;
    constexpr float kSize = 32, kHeight = 10, kGround = 5, kRutDepth = 1;
    for (const std::string& name : kCars) {
        const content::CarFigures& f = content::Cars().cars.at(name);
        // Each car gets a ground of its own, because the ruts are cut to its track and wheel
        // width.
        auto data = std::make_shared<engine::TerrainData>();
        data->SetHeightmapResolution(kRes);
        data->SetSize({kSize, kHeight, kSize});
        engine::Array2D<float> h(kRes, kRes);
        for (int r = 0; r < kRes; ++r)
            for (int c = 0; c < kRes; ++c) {
                // Column 0 lies at x = -16, column 128 at 0 and column 256 at 16. The row plays no
                // part in the height, so the ruts run straight from one edge of the ground to the
                // other.
                float x = float(c) * kSize / (kRes - 1) - kSize / 2;
                // The outer fabs folds the left side onto the right, so one test cuts both ruts.
                // Each is centred half a track from the middle and is 0.15 m wider than the wheel
                // on either side: a track of 1.4 m with wheels 0.2 m wide would give ruts from
                // 0.45 to 0.95 m out.
                bool inRut = std::fabs(std::fabs(x) - f.track / 2) < f.wheelWidth / 2 + 0.15f;
                // Heights are stored as fractions of the terrain's full height: the ridge is 5 /
                // 10 = 0.5 and the floor of a rut (5 - 1) / 10 = 0.4.
                h(r, c) = (kGround - (inRut ? kRutDepth : 0)) / kHeight;
            }
        data->SetHeights(0, 0, h);
        GameObject* ground = GameObject::Create("Terrain");
        ground->tag = "Terrain";
        // Moves the ground back by half its size, which puts its middle under the world origin and
        // makes the x worked out above the world's x.
        ground->transform()->SetPosition({-kSize / 2, 0, -kSize / 2});
        ground->AddComponent<engine::Terrain>()->SetTerrainData(data);
        ground->AddComponent<engine::TerrainCollider>();

        // Built 0.3 m above the ridge, so the body has to come down onto it and does not start out
        // touching the ground.
        GameObject* car = engine::Instantiate(*engine::Resources::Load("CARS/" + name), {0, kGround + 0.3f, 0},
                                              engine::Quaternion::identity());
        // This is the part that starts the engine, so with it off the car settles without being
        // driven.
        car->GetComponent<CustomInput>()->SetEnabled(false);
        Seconds(4);
        // Built on flat ground, the car has its origin at ground level, so the point
        // groundClearance above it is on the underside. Taking it through the transform includes
        // any tilt the car has come to rest with.
        float underside = car->transform()->TransformPoint({0, f.groundClearance, 0}).y;
        EXPECT_NEAR(underside, kGround, 0.01f) << name;
        // The y of the up vector is the cosine of the tilt, so 0.999 allows about 2.5 degrees: the
        // car must lie level on the ridge, not lean into one rut.
        EXPECT_GT(car->transform()->up().y, 0.999f) << name;
        engine::Destroy(car);
        // The ground goes with its car, or the next car would meet two sets of ruts on top of each
        // other.
        engine::Destroy(ground);
        Frames(1);
    }
}

// The default car is named in the cars file and the starters come from DB; this test holds the two
// together when either is edited.
TEST_F(CarTemplatesTest, TheDefaultCarIsAStarterCar) {
    const auto& starters = DB::DefaultCars();
    EXPECT_NE(std::find(starters.begin(), starters.end(), content::Cars().defaultCar), starters.end());
}

// A plain TEST without the engine fixture, as parsing the catalogue needs only text and a list to
// put the errors in.
TEST(CarCatalogue, ABrokenCarIsReportedAndLeftOutTheOthersStay) {
    // The real file's Lada, and copies with one fault each.
    std::ifstream in(content::CarsFile());
    nlohmann::json doc = nlohmann::json::parse(in);
    nlohmann::json lada = doc["cars"]["Lada_Niva_1990"];
    // The name becomes the broken car's key in the test document, spoil makes the one change to
    // its copy, and says is a piece of the message that change must bring.
    struct Fault {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
        const char* says;
    };
    const std::vector<Fault> faults = {
        {"NoKey", [](auto& c) { c.erase("key"); }, "key: missing, expected a text"},
        {"NegativeMass", [](auto& c) { c["mass"] = -5; }, "mass: expected a number 300 .. 40000, found -5"},
        {"TextPrice", [](auto& c) { c["price"] = "cheap"; }, "price: expected a whole number"},
        {"NoDamageTolerance", [](auto& c) { c.erase("damageTolerance"); }, "damageTolerance: missing, expected a number"},
        {"NoWheel", [](auto& c) { c.erase("wheel"); }, "wheel: missing, expected an object"},
        {"RisingGears",
         [](auto& c) {
             c["transmission"]["gears"] = {1.0, 2.0};
         },
         "each below the one before"},
        {"WideTrack", [](auto& c) { c["track"] = 9; }, "track: expected a number"},
        {"SpareOnTheRoof", [](auto& c) { c["shape"]["spare"] = "roof"; }, "shape.spare: expected none, rear or cab"},
        {"ShortBonnet", [](auto& c) { c["shape"]["windscreenBase"] = 0.9; }, "shape.windscreenBase: expected a number"},
        {"ShortColour",
         [](auto& c) {
             // A braced list of plain numbers becomes a JSON array, here with two entries where
             // three are wanted.
             c["bodyColor"] = {1, 1};
         },
         "bodyColor: expected [r, g, b]"},
        {"EyesInTheBody", [](auto& c) { c["cameraPoints"]["eye"] = {-0.37, 0.9, -0.11}; },
         "cameraPoints.eye: expected a point inside the cab"},
        {"LookOutside", [](auto& c) { c["cameraPoints"]["lookAt"] = {3, 1.2, 2}; },
         "cameraPoints.lookAt: expected a point inside the car's width and height"},
        {"NoEyes", [](auto& c) { c["cameraPoints"].erase("eye"); }, "cameraPoints.eye: missing"},
        {"NoEngineUpgrade", [](auto& c) { c["upgrades"].erase("ENGINE"); }, "upgrades.ENGINE: missing"},
        {"FreeSteps", [](auto& c) { c["upgrades"]["DAMAGE"]["steps"] = 0; }, "upgrades.DAMAGE.steps: expected a whole number"},
    };
    // The library turns a braced list into an object when each element is a pair that starts with
    // a string, hence the doubled braces around "Good". The shared sections come from the real
    // file unchanged, so the only faults are those put into the cars below.
    nlohmann::json test = {{"defaultCar", "Good"},
                           {"shapeDefaults", doc["shapeDefaults"]},
                           {"engineProfiles", doc["engineProfiles"]},
                           {"cars", {{"Good", lada}}}};
    for (const Fault& f : faults) {
        // A fresh deep copy each time, so that faults do not pile up from one car to the next.
        nlohmann::json bad = lada;
        f.spoil(bad);
        // All the broken cars go into one document, which makes the parser carry on past each
        // fault to reach the next.
        test["cars"][f.name] = bad;
    }
    std::vector<std::string> errors;
    content::CarCatalogue cat = content::ParseCarCatalogue(test.dump(), "test.json", errors);
    EXPECT_EQ(cat.cars.size(), 1u);
    EXPECT_TRUE(cat.cars.count("Good"));
    EXPECT_EQ(cat.defaultCar, "Good");
    // Exactly one message for each fault: a bad value must neither pass unnoticed nor bring
    // further complaints after it.
    ASSERT_EQ(errors.size(), faults.size());
    for (const Fault& f : faults) {
        // The order of the messages does not matter. One matches when it begins with the file and
        // the car, as in "test.json: cars.NegativeMass.", and holds the expected words anywhere.
        bool found = false;
        for (auto& e : errors)
            found |= e.find(std::string("test.json: cars.") + f.name + ".") == 0 &&
                     e.find(f.says) != std::string::npos;
        EXPECT_TRUE(found) << f.name;
    }

    // Emptied so that the count below covers this call alone.
    errors.clear();
    EXPECT_TRUE(content::ParseCarCatalogue("{not json", "x.json", errors).cars.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "x.json: not a JSON object");
    errors.clear();
    // The whole list is compared here, so a file that cannot be opened must give this single
    // message and nothing about its contents.
    EXPECT_TRUE(content::ReadCarCatalogue("/no/such/cars.json", errors).cars.empty());
    EXPECT_EQ(errors, std::vector<std::string>{"/no/such/cars.json: cannot be read"});
}

TEST_F(CarTemplatesTest, EveryCabHasAnInsideAndTheDriversEyesInIt) {
    for (const std::string& name : kCars) {
        // Adds the car's name to each failure in this pass of the loop, which is why the checks
        // below do not print it themselves.
        SCOPED_TRACE(name);
        const content::CarFigures& f = content::Cars().cars.at(name);
        GameObject* car = engine::Instantiate(*engine::Resources::Load("CARS/" + name), {0, 0, 0},
                                              engine::Quaternion::identity());
        engine::Transform* cabin = car->transform()->Find("Cabin");
        ASSERT_TRUE(cabin);
        // The roof and pillars are the body's (its model); the cab holds what is inside.
        for (const char* part : {"Interior", "SteeringColumn/SteeringWheel/Rim"}) {
            engine::Transform* t = cabin->Find(part);
            ASSERT_TRUE(t) << part;
            EXPECT_GT(t->GetComponent<engine::MeshFilter>()->sharedMesh()->vertexCount(), 0) << part;
        }
        auto* pointer = car->GetComponent<CarCameraPointer>();
        ASSERT_TRUE(pointer && pointer->cameraPoints);
        const engine::Vector3 eye = pointer->cameraPoints->centerOfCamera->position();
        const engine::Vector3 look = pointer->cameraPoints->lookAtForward->position();
        // The eye point in the figures is in the car's own coordinates; it can be compared with a
        // world position because the car stands unturned at the origin.
        EXPECT_LT((eye - f.eye).magnitude(), 1e-4f);
        // The eyes are in the window box, above the sill; they look ahead.
        const engine::Bounds box = cabin->GetComponent<engine::MeshFilter>()->sharedMesh()->bounds();
        // The mesh's bounds are in the cabin's local space, so the eye is brought into that space
        // before the test.
        EXPECT_TRUE(box.Contains(cabin->InverseTransformPoint(eye)));
        EXPECT_GT(look.z, eye.z + 1);
        // The wheel is in front of the driver, on the driver's side, below the eyes.
        const engine::Vector3 wheel = cabin->Find("SteeringColumn/SteeringWheel")->position();
        // The same x as the eyes puts the wheel straight ahead of the driver, whichever side the
        // seat is on.
        EXPECT_NEAR(wheel.x, eye.x, 1e-4f);
        EXPECT_GT(wheel.z, eye.z + 0.3f);
        EXPECT_LT(wheel.y, eye.y - 0.15f);
    }
    // The Indian car is driven from the right, the others from the left.
    EXPECT_GT(content::Cars().cars.at("Mahindra_Thar_2010").eye.x, 0);
    // x grows to the right, as in the track check of the first test, so a negative eye position is
    // a seat on the left.
    EXPECT_LT(content::Cars().cars.at("Lada_Niva_1990").eye.x, 0);
}

}  // namespace

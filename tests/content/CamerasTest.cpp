// The game's cameras in the game's own scenes: the three views cycled as a player does (the headless
// game and a scenario), the chase view swinging with the steering, the shake of a hard knock, no view
// behind a rock, the orbit's zoom kept from map to map, the garage orbit under a drag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "game/cameras/CamShakeEffect.h"
#include "game/cameras/CameraFollow.h"
#include "game/cameras/Cameras.h"
#include "game/cameras/FreeCam.h"
#include "game/cameras/GarageOrbit.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/DamageSystem.h"
#include "support/EngineFixture.h"
#include "support/RunGame.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

class CamerasTest : public testsupport::EngineTest {
  protected:
    CamerasTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
    }
    ~CamerasTest() override { PlayerPrefs::Close(); }

    // Opens the scene and waits until its car is announced and the stored view is shown.
    GameObject* Open(const std::string& scene) {
        e.LoadSceneAsync(scene, true);
        EXPECT_TRUE(e.RunUntil([&] { return e.activeScene() && e.activeScene()->name() == scene; }, 1));
        EXPECT_TRUE(e.RunUntil(
            [] { return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR &&
                        SceneCarLoader::Instance->LOADED_CAR->activeInHierarchy(); },
            3));
        Seconds(1);
        return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    }
    static Vector3 CameraInCar(GameObject* car) {
        return car->transform()->InverseTransformPoint(Camera::main()->transform()->position());
    }
    void Key(KeyCode k, bool down) { down ? InputSystem::Current().KeyDown(k) : InputSystem::Current().KeyUp(k); }
    // A solid block, on the default layer like the map's boulders.
    static GameObject* Block(const Vector3& at, const Vector3& size, const Quaternion& turn) {
        GameObject* g = GameObject::Create("Block");
        g->transform()->SetPositionAndRotation(at, turn);
        g->AddComponent<BoxCollider>()->SetSize(size);
        return g;
    }

    testsupport::TempDir dir;
};

TEST_F(CamerasTest, TheChaseViewSwingsIntoTheBendWithTheSteering) {
    GameObject* car = Open(SCENES::MAP_02);
    ASSERT_TRUE(car);
    ASSERT_EQ(Cameras::Instance->cameraEnum, Cameras::cameras::RACINGCAM);
    Vector3 ahead = CameraInCar(car);
    EXPECT_NEAR(ahead.x, 0, 0.1f);
    // Standing, full lock either way: the camera swings out to the other side, looking into the bend.
    for (auto [key, side] : {std::pair{KeyCode::RightArrow, -1.0f}, std::pair{KeyCode::LeftArrow, 1.0f}}) {
        Key(key, true);
        Seconds(3);
        Vector3 at = CameraInCar(car);
        const float yaw = std::atan2(-at.x, -at.z) * Mathf::Rad2Deg;
        EXPECT_NEAR(yaw, -side * 12, 1.5f) << "camera at " << at.x << ", " << at.z;
        Key(key, false);
    }
    Seconds(3);
    EXPECT_NEAR(CameraInCar(car).x, 0, 0.2f);
}

TEST_F(CamerasTest, AHardKnockShakesTheViewForAQuarterSecondAndItSettles) {
    GameObject* car = Open(SCENES::MAP_02);
    ASSERT_TRUE(car);
    Transform* t = car->transform();
    // A wall across the way, 30 m ahead.
    Block(t->position() + t->forward() * 30 + Vector3::up(), {12, 6, 1}, t->rotation());
    std::vector<float> knocks;
    double knockedAt = 0;
    auto sub = DamageSystem::CarOnDamage.Subscribe([&](float amount, const std::string&) {
        knocks.push_back(amount);
        knockedAt = e.clock.time;
    });
    Key(KeyCode::UpArrow, true);
    ASSERT_TRUE(e.RunUntil([&] { return !knocks.empty(); }, 15)) << "the car never hit the wall";
    Key(KeyCode::UpArrow, false);
    const float magnitude = knocks.front() * CamShakeEffect::kMetresPerDamage;
    ASSERT_GT(magnitude, 0);
    Transform* lens = Camera::main()->transform();
    float widest = 0;
    int shaken = 0;
    while (e.clock.time < knockedAt + CamShakeEffect::kSeconds - 0.02) {
        Frames(1);
        const float off = lens->localPosition().magnitude();
        widest = std::max(widest, off);
        shaken += off > 0;
    }
    EXPECT_GT(shaken, 5);
    EXPECT_LE(widest, magnitude + 1e-5f);
    Seconds(0.1);
    EXPECT_EQ(lens->localPosition(), Vector3::zero());
    auto* shake = engine::FindObjectOfType<CamShakeEffect>();
    ASSERT_TRUE(shake);
    EXPECT_FALSE(shake->isBusy);

    // In the cab a knock does not shake.
    Cameras::Instance->NextCam();  // orbit
    Cameras::Instance->NextCam();  // first person
    DamageSystem::CarOnDamage.Raise(40, DamageSystem::kResultKey);
    EXPECT_FALSE(shake->isBusy);
    sub.Disconnect();
}

TEST_F(CamerasTest, NoViewLooksFromInsideARockBehindTheCar) {
    GameObject* car = Open(SCENES::MAP_02);
    ASSERT_TRUE(car);
    Transform* t = car->transform();
    // Nothing in the way: the lens sits where the rig puts it.
    for (auto* lens : engine::FindObjectsOfType<CameraClearance>()) EXPECT_EQ(lens->pulledIn(), 0);
    // A rock 3.5 m behind the car, over the chase camera's line and the orbit's.
    Block(t->position() - t->forward() * 3.5f + Vector3::up() * 1.5f, {6, 5, 1}, t->rotation());
    for (int view = 0; view < 2; ++view) {
        Seconds(0.5);
        Vector3 at = CameraInCar(car);
        EXPECT_GT(at.z, -3.5f + 0.3f) << "view " << int(Cameras::Instance->cameraEnum);
        EXPECT_LT(at.z, 0) << "view " << int(Cameras::Instance->cameraEnum);
        Cameras::Instance->NextCam();  // chase -> orbit
    }
}

TEST_F(CamerasTest, TheOrbitZoomsWithTheWheelAndKeepsItsZoomOnTheNextMap) {
    ASSERT_TRUE(Open(SCENES::MAP_02));
    Cameras::Instance->NextCam();  // chase -> orbit
    auto* orbit = engine::FindObjectOfType<FreeCam>();
    ASSERT_TRUE(orbit);
    const float before = orbit->currentZoom;
    InputSystem::Current().MouseScroll({0, -2});  // two notches towards the player
    Frames(2);
    EXPECT_NEAR(orbit->currentZoom, before - 2 * 0.1f * orbit->wheelSpeed, 1e-4f);
    InputSystem::Current().MouseScroll({0, -100});
    Frames(2);
    EXPECT_FLOAT_EQ(orbit->currentZoom, orbit->minZoom);
    const float kept = orbit->currentZoom;
    Seconds(1);
    const Vector3 car = SceneCarLoader::Instance->LOADED_CAR->transform()->position();
    const Vector3 lens = Camera::main()->transform()->position();
    EXPECT_NEAR((lens - car).magnitude(), std::hypot(kept, orbit->cam->transform()->localPosition().y), 0.3f);

    ASSERT_TRUE(Open(content::kDeformMap));
    ASSERT_EQ(Cameras::Instance->cameraEnum, Cameras::cameras::FREECAM);
    orbit = engine::FindObjectOfType<FreeCam>();
    ASSERT_TRUE(orbit);
    EXPECT_FLOAT_EQ(orbit->currentZoom, kept);
}

TEST_F(CamerasTest, TheGarageOrbitFollowsADragKeepsTurningAfterItAndStaysWithinItsPitch) {
    GameObject* car = Open(SCENES::MAIN);
    ASSERT_TRUE(car);
    auto* orbit = engine::FindObjectOfType<GarageOrbit>();
    ASSERT_TRUE(orbit);
    Seconds(1);
    auto& in = InputSystem::Current();
    const float yaw = orbit->rotationYAxis;
    // Over the middle of the screen, where no button is: a drag to the right.
    in.MouseMove({640, 400});
    Frames(1);
    in.MouseButtonDown(0);
    for (int i = 1; i <= 10; ++i) {
        in.MouseMove({640.0f + 15 * float(i), 400});
        Frames(1);
    }
    in.MouseButtonUp(0);
    Frames(1);
    const float dragged = orbit->rotationYAxis;
    EXPECT_GT(dragged, yaw + 5);
    Seconds(0.5);
    EXPECT_GT(orbit->rotationYAxis, dragged + 1) << "no turning on after the release";
    Seconds(3);
    EXPECT_LT(std::fabs(orbit->velocityX), 0.05f);
    // The camera is round there, looking at the car.
    Transform* cam = orbit->transform();
    const Vector3 toCar = (car->transform()->position() + Vector3::up() * orbit->focusHeight - cam->position()).normalized();
    EXPECT_GT(Vector3::Dot(cam->forward(), toCar), 0.999f);

    // Dragged far up and far down, the pitch stops at its limits and the camera stays above the floor.
    for (float dy : {-40.0f, 40.0f}) {
        in.MouseMove({800, 360});
        Frames(1);
        in.MouseButtonDown(0);
        for (int i = 1; i <= 20; ++i) {
            in.MouseMove({800, 360 + dy * float(i)});
            Frames(1);
            EXPECT_GE(orbit->rotationXAxis, orbit->yMinLimit);
            EXPECT_LE(orbit->rotationXAxis, orbit->yMaxLimit);
        }
        in.MouseButtonUp(0);
        Seconds(2);
        // A drag upwards lowers the camera.
        EXPECT_FLOAT_EQ(orbit->rotationXAxis, dy > 0 ? orbit->yMinLimit : orbit->yMaxLimit);
        EXPECT_GT(cam->position().y, 0.4f);
    }
}

TEST(CamerasRunTest, TheDrivingViewsCycleOnTheFirstMapAndTheLastChoiceOpensTheNext) {
    testsupport::TempDir data;
    auto r = testsupport::RunRutmark("--headless --scene Map_02 --data-dir " + data.Path().string() + " --scenario " +
                                         std::string(RUTMARK_SOURCE_DIR) + "/tests/content/scenarios/driving_cameras.txt",
                                     "RUTMARK_GEO_HOST=");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"scene\":\"Mud_Valley\""), std::string::npos) << r.out;
}

}  // namespace

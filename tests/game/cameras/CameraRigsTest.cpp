// The cameras on small stand-alone scenes: the orbit's pitch limit and touches, the cab view's roll,
// the garage orbit's zoom, page views and touches, the pinch detector, the free camera, the showroom
// and the labels that face the camera.
#include <gtest/gtest.h>

#include <cmath>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Mathf.h"
#include "engine/core/Templates.h"
#include "engine/render/Camera.h"
#include "engine/ui/UITestSupport.h"
#include "game/cameras/CameraRigiBody.h"
#include "game/cameras/FreeCam.h"
#include "game/cameras/GarageDemoCam.h"
#include "game/cameras/GarageOrbit.h"
#include "game/cameras/LookAtViewObject.h"
#include "game/cameras/MobilemaxCamera.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/flow/SceneCarLoader.h"

namespace {

using namespace engine;

// A UI root with its camera (uitest), a car at the origin, and the platform the test says.
class CameraRigsTest : public uitest::UITest {
  protected:
    // The constructor runs before the test body, so the car exists before a rig is built. It stays
    // at the origin unless a test moves it, and several checks below use the origin as the car's
    // place.
    CameraRigsTest() { car = GameObject::Create("Car"); }
    // The platform is set on Application, outside the fixture, so a test that chose Android would
    // leave it for the tests after it in the same process.
    ~CameraRigsTest() override { Application::SetPlatform(RuntimePlatform::LinuxPlayer); }
    // Raises the ready event by hand, since no scene loader runs here. Call it after the rig is
    // built and has had a frame, so that the rig is there to take the car.
    void Announce() { SceneCarLoader::Event_OnReadyCar.Raise(car); }
    InputSystem& in() { return InputSystem::Current(); }

    // Builds FreeCam > Origin > Camera and hands it over with the car announced. The fields are
    // filled in before EndConstruction; the first frame lets the rig start and the second lets it
    // act on the car. sceneMaxPitch stands for the limit a scene file would carry.
    FreeCam* Orbit(float sceneMaxPitch) {
        e.BeginConstruction();
        GameObject* rig = GameObject::Create("FreeCam");
        auto* orbit = rig->AddComponent<FreeCam>();
        orbit->minYAngle = -10;
        orbit->maxYAngle = sceneMaxPitch;
        orbit->xSpeed = orbit->ySpeed = 2;
        orbit->zoomSpeed = 100;
        GameObject* origin = GameObject::Create("Origin");
        origin->transform()->SetParent(rig->transform(), false);
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetParent(origin->transform(), false);
        orbit->origin = origin->transform();
        orbit->cam = cam;
        e.EndConstruction();
        Frames(1);
        Announce();
        Frames(1);
        return orbit;
    }

    GameObject* car = nullptr;
};

// A scene limit of 80 has to be cut to kPitchLimit in the field itself, and a long drag then has
// to stop exactly there, both in yRotate and in the Origin's real rotation.
TEST_F(CameraRigsTest, TheOrbitPitchNeverPassesFortyDegreesWhateverTheSceneSays) {
    FreeCam* orbit = Orbit(80);
    EXPECT_EQ(orbit->maxYAngle, FreeCam::kPitchLimit);
    // The pointer rests at its start for a frame before the press, so the jump to this place is
    // not part of the drag.
    in().MouseMove({900, 700});
    Frames(1);
    in().MouseButtonDown(0);
    // The y goes from 675 in the first step to 700 - 750 = -50 in the last, a long enough pull to
    // run into the limit and keep pushing against it.
    for (int i = 1; i <= 30; ++i) {
        in().MouseMove({900, 700 - 25.0f * float(i)});  // downwards: the camera climbs
        Frames(1);
    }
    in().MouseButtonUp(0);
    Frames(1);
    EXPECT_FLOAT_EQ(orbit->yRotate, FreeCam::kPitchLimit);
    const float pitch = orbit->origin->eulerAngles().x;
    EXPECT_NEAR(pitch, FreeCam::kPitchLimit, 1e-3f);
    // The camera looks down at the car from above it.
    EXPECT_GT(orbit->cam->transform()->position().y, 1);
}

TEST_F(CameraRigsTest, OrbitTouchesLeaveTheOrbitAloneOnTheInterfaceAndWhileTheThrottleSlides) {
    Application::SetPlatform(RuntimePlatform::Android);
    GameObject* button = Box("Button", -500, -250, 160, 160, 5);
    FreeCam* orbit = Orbit(40);
    // Leaves the finger down, so calls can be stacked: a second drag with another id runs while
    // the first finger is still held. The caller ends them with lift.
    auto drag = [&](int id, Vector2 from, Vector2 by) {
        in().TouchBegin(id, from);
        Frames(1);
        in().TouchMove(id, from + by);
        Frames(1);
    };
    auto lift = [&](std::initializer_list<int> ids) {
        for (int id : ids) in().TouchEnd(id);
        Frames(2);
    };

    // One finger on open ground turns the orbit.
    float yaw = orbit->xRotate;
    drag(1, At(200, 0), {60, 0});
    lift({1});
    EXPECT_GT(orbit->xRotate, yaw);

    // With the slide throttle held, no touch turns or zooms it.
    e.BeginConstruction();
    // The pedal reaches the orbit through InputAPI: the slider is the pedal's gazSlide and the
    // pedal is the panel's SlideGaz. All three links are needed for the slider's value to count as
    // throttle.
    GameObject* panel = GameObject::Create("InputPanel");
    auto* api = panel->AddComponent<InputAPI>();
    GameObject* slide = AddUIChild(root, "Slide");
    auto* slider = slide->AddComponent<UISlider>();
    auto* pedal = slide->AddComponent<SlidePedalButton>();
    pedal->gazSlide = slider;
    api->SlideGaz = pedal;
    e.EndConstruction();
    Frames(1);
    slider->SetValue(0.6f);
    yaw = orbit->xRotate;
    const float zoom = orbit->currentZoom;
    // Finger 1 drags alone and is still down when finger 2 joins, so this covers a turn and then a
    // two-finger zoom, both of which the held throttle must block.
    drag(1, At(200, 0), {60, 0});
    drag(2, At(300, 100), {80, 80});
    lift({1, 2});
    EXPECT_EQ(orbit->xRotate, yaw);
    EXPECT_EQ(orbit->currentZoom, zoom);
    // Releases the throttle; the gestures below would otherwise stay blocked.
    slider->SetValue(0);

    // Two fingers on open ground pinch: the zoom changes, the orbit does not turn.
    yaw = orbit->xRotate;
    in().TouchBegin(1, At(100, 0));
    in().TouchBegin(2, At(300, 0));
    Frames(1);
    // The fingers start 200 apart and each moves 15 inwards per step, ending at 175 and 225, 50
    // apart. Their midpoint stays at 200, so a change of yaw could not be put down to the pair
    // drifting.
    for (int i = 1; i <= 5; ++i) {
        in().TouchMove(1, At(100 + 15.0f * float(i), 0));
        in().TouchMove(2, At(300 - 15.0f * float(i), 0));
        Frames(1);
    }
    lift({1, 2});
    EXPECT_GT(orbit->currentZoom, zoom) << "fingers closing zoom out";
    EXPECT_EQ(orbit->xRotate, yaw);

    // The first finger on a button: the second one turns the orbit instead of pinching.
    const float pinched = orbit->currentZoom;
    // Finger 1 is held on the button throughout, so finger 2 is the one free finger. It moves
    // left, and the yaw must fall where the rightward drag at the start raised it.
    Vector2 onButton = At(button->transform()->localPosition().x, button->transform()->localPosition().y);
    in().TouchBegin(1, onButton);
    Frames(1);
    drag(2, At(300, 0), {-90, 0});
    lift({1, 2});
    EXPECT_LT(orbit->xRotate, yaw);
    EXPECT_EQ(orbit->currentZoom, pinched);
}

TEST_F(CameraRigsTest, TheCabViewSitsAtTheEyesAndCarriesHalfTheCabsRoll) {
    struct Roll {
        float cab, camera;
    };
    // For 30 the camera gets plain half, 15. For 350 and 100 it gets half of the angle minus 360:
    // (350 - 360) / 2 = -5 and (100 - 360) / 2 = -130.
    for (Roll r : {Roll{100, -130}, Roll{30, 15}, Roll{350, -5}, Roll{0, 0}})
        EXPECT_FLOAT_EQ(CameraRigiBody::TargetRoll(r.cab), r.camera) << r.cab;

    e.BeginConstruction();
    GameObject* points = GameObject::Create("CameraPoints");
    points->transform()->SetParent(car->transform(), false);
    auto* anchors = points->AddComponent<CameraPoints>();
    GameObject* eye = GameObject::Create("CenterOfCamera");
    eye->transform()->SetParent(points->transform(), false);
    eye->transform()->SetLocalPosition({-0.4f, 1.3f, 0});
    GameObject* look = GameObject::Create("LookAtForward");
    look->transform()->SetParent(points->transform(), false);
    // Same side and height as the eye, three units ahead, so the line of sight runs straight along
    // the car's forward axis.
    look->transform()->SetLocalPosition({-0.4f, 1.3f, 3});
    anchors->centerOfCamera = eye->transform();
    anchors->lookAtForward = look->transform();
    car->AddComponent<CarCameraPointer>()->cameraPoints = anchors;
    GameObject* cab = GameObject::Create("FpsCam");
    auto* fps = cab->AddComponent<CameraRigiBody>();
    fps->lookAtSmooth = 0.5f;
    auto* lens = cab->AddComponent<Camera>();
    // Starts off, so that the check after CameraSetActive(true) shows the call switching it on.
    lens->SetEnabled(false);
    fps->cameraobje = lens;
    e.EndConstruction();
    Frames(1);
    Announce();
    // Off, it still follows the eyes.
    car->transform()->SetPosition({10, 0, 5});
    Frames(1);
    EXPECT_EQ(cab->transform()->position(), eye->transform()->position());
    fps->CameraSetActive(true);
    EXPECT_TRUE(lens->enabled());
    for (Roll r : {Roll{30, 15}, Roll{100, -130}}) {
        car->transform()->SetEulerAngles({0, 20, r.cab});
        // The roll is eased, so it gets three seconds to settle before it is compared.
        Seconds(3);
        // Within this loop e is the cab's angles and hides the fixture's e.
        const Vector3 e = cab->transform()->eulerAngles();
        // DeltaAngle compares round the circle: euler angles may read 230 where the table says
        // -130, and the two are the same roll.
        EXPECT_NEAR(Mathf::DeltaAngle(e.z, r.camera), 0, 0.5f) << r.cab;
        EXPECT_NEAR((cab->transform()->position() - eye->transform()->position()).magnitude(), 0, 1e-4f);
    }
}

class GarageOrbitTest : public CameraRigsTest {
  protected:
    // Unlike Orbit, this does not announce the car, so a test can look at the rig before the car
    // is ready. The limits 3 and 10 leave room for the default zoom of 7.
    GarageOrbit* Garage() {
        e.BeginConstruction();
        GameObject* g = GameObject::Create("Main Camera");
        g->transform()->SetPosition({4, 2, -5});
        g->transform()->LookAt({0, 0.8f, 0});
        auto* orbit = g->AddComponent<GarageOrbit>();
        orbit->xSpeed = orbit->ySpeed = 0.6f;
        orbit->distanceMin = 3;
        orbit->distanceMax = 10;
        orbit->touchZoom = g->AddComponent<PinchZoom>();
        e.EndConstruction();
        Frames(1);
        return orbit;
    }
};

TEST_F(GarageOrbitTest, TheZoomWantsSevenAndEasesThereFromNothing) {
    GarageOrbit* orbit = Garage();
    EXPECT_EQ(orbit->distance, 0);
    Announce();
    float last = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // The distance may not step back in any frame, so an ease that overshot 7 and returned
        // would fail even though it ended in the right place.
        EXPECT_GE(orbit->distance, last);
        last = orbit->distance;
    }
    EXPECT_NEAR(orbit->distance, 7, 0.05f);
    EXPECT_EQ(orbit->tDistance, 7);
}

TEST_F(GarageOrbitTest, APageCanLookAtAPointOfTheCarAndGiveTheCarBack) {
    GarageOrbit* orbit = Garage();
    Announce();
    Seconds(2);
    // The front left wheel, from in front and a little to its side.
    const Vector3 wheel{-0.8f, 0.35f, 1.2f}, eye{-3, 1.2f, 4};
    orbit->LookAt(wheel, eye);
    Seconds(3);
    Transform* cam = orbit->transform();
    EXPECT_LT((cam->position() - eye).magnitude(), 0.2f);
    // A dot product of 0.999 allows the view to be about 2.5 degrees off the wheel.
    EXPECT_GT(Vector3::Dot(cam->forward(), (wheel - cam->position()).normalized()), 0.999f);
    // A drag takes over from there; the car's middle comes back on LookAtCar.
    orbit->LookAtCar();
    Seconds(3);
    const Vector3 middle{0, orbit->focusHeight, 0};
    EXPECT_GT(Vector3::Dot(cam->forward(), (middle - cam->position()).normalized()), 0.999f);
}

TEST_F(GarageOrbitTest, AFingerThatStartsOnTheInterfaceDoesNotTurnIt) {
    Application::SetPlatform(RuntimePlatform::Android);
    GameObject* button = Box("Button", 0, 0, 200, 200, 5);
    GarageOrbit* orbit = Garage();
    Announce();
    Seconds(1);
    // Returns how far the yaw moved during one finger's 100 pixel drag to the right. The two calls
    // differ just in where the finger lands, which is what decides whether the orbit may turn.
    auto drag = [&](Vector2 from) {
        const float yaw = orbit->rotationYAxis;
        in().TouchBegin(1, from);
        Frames(1);
        for (int i = 1; i <= 5; ++i) {
            in().TouchMove(1, from + Vector2(20.0f * float(i), 0));
            Frames(1);
        }
        in().TouchEnd(1);
        Frames(1);
        return orbit->rotationYAxis - yaw;
    };
    (void)button;
    EXPECT_EQ(drag(At(0, 0)), 0);
    EXPECT_GT(drag(At(300, 100)), 1);
}

TEST_F(CameraRigsTest, ThePinchIsHowMuchCloserTwoFingersOffTheInterfaceCame) {
    GameObject* g = GameObject::Create("Pinch");
    auto* pinch = g->AddComponent<PinchZoom>();
    Box("Button", -400, 0, 100, 100, 5);
    Frames(1);
    in().TouchBegin(1, At(0, 0));
    in().TouchBegin(2, At(300, 0));
    Frames(1);
    // The gap shrinks from 300 to 228, and 72 / 720 = 0.1. Closing is positive; the move back
    // below gives the same amount with a minus.
    in().TouchMove(2, At(228, 0));  // 72 px closer on a 720 px high screen
    Frames(1);
    EXPECT_NEAR(pinch->touchWhell, 0.1f, 1e-4f);
    in().TouchMove(2, At(300, 0));
    Frames(1);
    EXPECT_NEAR(pinch->touchWhell, -0.1f, 1e-4f);
    // A finger over the button keeps the last value; one finger alone gives none.
    in().TouchMove(1, At(-400, 0));
    // The gap is now 600 instead of 300, which would read about -0.42 if it were measured. Still
    // finding -0.1 shows that the value was held.
    in().TouchMove(2, At(200, 0));
    Frames(1);
    EXPECT_NEAR(pinch->touchWhell, -0.1f, 1e-4f);
    in().TouchEnd(1);
    Frames(2);
    EXPECT_EQ(pinch->touchWhell, 0);
}

TEST_F(CameraRigsTest, TheFreeCameraTurnsAndZoomsOnlyForDragsBegunOnTheMenu) {
    e.BeginConstruction();
    GameObject* g = GameObject::Create("Camera");
    g->transform()->SetPosition({0, 0, -5});
    auto* free = g->AddComponent<MobilemaxCamera>();
    free->target = car->transform();
    e.EndConstruction();
    Frames(2);
    // The starting distance is taken from where the camera stands: five units from the car at the
    // origin.
    EXPECT_FLOAT_EQ(free->currentDistance, 5);
    // The two objects differ in name, and the drag-start event is raised by hand with one or the
    // other, so no real interface is needed to say where a drag began.
    GameObject* menu = GameObject::Create(MobilemaxCamera::kMenuObject);
    GameObject* other = GameObject::Create("Slider");
    auto swipe = [&] {
        in().TouchBegin(1, At(0, 0));
        Frames(1);
        for (int i = 1; i <= 10; ++i) {
            in().TouchMove(1, At(30.0f * float(i), 0));
            Frames(1);
        }
        in().TouchEnd(1);
        // Gives the eased movement time to finish before positions are compared.
        Seconds(2);
    };
    UICamera::onDragStart().Raise(other);
    const Vector3 before = g->transform()->position();
    swipe();
    EXPECT_LT((g->transform()->position() - before).magnitude(), 1e-4f);

    UICamera::onDragStart().Raise(menu);
    EXPECT_TRUE(free->en);
    swipe();
    // Ten moves of 30 make 300, so the expected angle is 0.6 times xSpeed.
    EXPECT_NEAR(free->xDeg, 10 * 30 * free->xSpeed * 0.002f, 1e-4f);
    // Round the target at the same distance, looking at it.
    EXPECT_NEAR(g->transform()->position().magnitude(), 5, 0.05f);
    EXPECT_GT(Vector3::Dot(g->transform()->forward(), (-g->transform()->position()).normalized()), 0.999f);

    // Two fingers spreading zoom in.
    in().TouchBegin(1, At(-50, 0));
    in().TouchBegin(2, At(50, 0));
    Frames(1);
    // The gap grows by 40 a step, from 100 to 500. The wanted distance is checked rather than the
    // eased one, so no settling time is needed.
    for (int i = 1; i <= 10; ++i) {
        in().TouchMove(1, At(-50 - 20.0f * float(i), 0));
        in().TouchMove(2, At(50 + 20.0f * float(i), 0));
        Frames(1);
    }
    EXPECT_LT(free->desiredDistance, 5);
    EXPECT_GE(free->desiredDistance, free->minDistance);
}

TEST_F(CameraRigsTest, TheShowroomShowsEachCarOnceFromEightSecondsOnThreeApartAndStaysOnTheLast) {
    content::RegisterContent();
    const std::vector<std::string> cars = {"Lada_Niva_1990", "UAZ_315195_Hunter_2012", "Mahindra_Thar_2010",
                                           "Zil_Truck_2015", "Jeep_Grand_Cherokee_1998"};
    e.BeginConstruction();
    GameObject* list = GameObject::Create("CarList");
    // These children are bare objects that carry a car's name; the showroom fills its CarList from
    // them in this order.
    for (const std::string& name : cars) GameObject::Create(name)->transform()->SetParent(list->transform(), false);
    GameObject* point = GameObject::Create("CreatePoint");
    point->transform()->SetPosition({0, 0, 20});
    auto* show = GameObject::Create("Showroom")->AddComponent<GarageDemoCam>();
    show->CarListParent = list;
    show->MasterCar_CreatePoint = point->transform();
    e.EndConstruction();
    // The shown car: the one car object in the scene (the list's children are not cars).
    auto shown = [&]() -> std::string {
        std::string found;
        for (auto* g : e.FindObjectsOfType<Transform>(true)) {
            GameObject* o = g->gameObject();
            // The fixture's own car is named Car but is given no tag here, so it does not count.
            if (o->tag == "Car" && !o->transform()->parent()) found += (found.empty() ? "" : ",") + o->name +
                                                                  (o->activeSelf() ? "" : " (off)");
        }
        return found;
    };
    Seconds(7.9);
    EXPECT_EQ(show->CarList, cars);
    EXPECT_EQ(shown(), "");
    // The new car is there but still inactive at this point; by 8.4 s it has been switched on.
    Seconds(0.2);  // 8.1 s
    EXPECT_EQ(shown(), "Lada_Niva_1990 (off)");
    Seconds(0.3);
    EXPECT_EQ(shown(), "Lada_Niva_1990");
    const Vector3 at = e.FindByPath("Lada_Niva_1990")->transform()->position();
    EXPECT_NEAR(at.x, 0, 1e-3f);
    EXPECT_NEAR(at.z, 20, 1e-3f);
    // The samples fall at 11.4, 14.4, 17.4 and 20.4 s, 0.4 s after each change, when the new car
    // is already on.
    for (std::size_t i = 1; i < cars.size(); ++i) {
        Seconds(3);
        EXPECT_EQ(shown(), cars[i]) << "at " << e.clock.time;
    }
    Seconds(9);
    EXPECT_EQ(shown(), cars.back());
    // By 29.4 s there have been eight turns, at 8, 11, 14, 17, 20, 23, 26 and 29 s. The count goes
    // on after the fifth car while the car shown stays the same.
    EXPECT_EQ(show->nextCount, 8);
}

TEST_F(CameraRigsTest, ALabelTurnsToTheCameraThatShowsIt) {
    GameObject* cam = GameObject::Create("Main Camera");
    // The tag marks this as the main camera; the object's name alone would not.
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    cam->transform()->SetPosition({5, 0, 0});
    GameObject* label = GameObject::Create("Label");
    label->AddComponent<LookAtViewObject>();
    Frames(1);
    // The label is at the origin and the camera on the positive x axis, so facing it means forward
    // equals right. A label turned its back would give -1.
    EXPECT_NEAR(Vector3::Dot(label->transform()->forward(), Vector3::right()), 1, 1e-5f);
}

}  // namespace

/*
 * Builds the map's three driving rigs and the garage's orbit camera from one settings file,
 * checking each figure against a range as it is read. DrivingCameras makes the switch object,
 * hands the shared lens, spawn point and heading to the three rig builders, and stores their
 * results in the switch's fields; the rigs are separate root objects, not children of the switch.
 * The chase and orbit rigs end in the same lens-and-camera chain, while the first-person and
 * garage cameras sit directly on their own object. Only the default view is left on at the end.
 */
#include "content/cameras/CameraRigs.h"

#include "content/Content.h"
#include "engine/core/DataFile.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/cameras/CamBlur.h"
#include "game/cameras/CamShakeEffect.h"
#include "game/cameras/CameraFollow.h"
#include "game/cameras/Cameras.h"
#include "game/cameras/FreeCam.h"
#include "game/cameras/GarageOrbit.h"
#include "game/cameras/RacingCam.h"

namespace content {

namespace {

using namespace engine;

// The order matters: DrivingCameras casts the chosen index plus one to Cameras::cameras, so
// "RACINGCAM" at index 2 becomes the value 3. A view added or moved here must keep step with that
// enum.
const std::vector<std::string> kViews{"FREECAM", "FPSCAM", "RACINGCAM"};

struct Lens {
    float fieldOfView, near, far, radius, recoverSpeed;
};

// The ranges keep the clip planes in order without a further check, since near is at most 2 and
// far at least 50.
Lens ReadLens(const DataValue& j) {
    return {j.Number("fieldOfView", 20, 120), j.Number("near", 0.01f, 2), j.Number("far", 50, 10000),
            j.Number("radius", 0.05f, 1), j.Number("recoverSpeed", 0.1f, 50)};
}

Vector3 Point(const DataValue& j, const char* key) {
    auto v = j.Get(key).AsNumbers(3, -1000, 1000);
    return {v[0], v[1], v[2]};
}

GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    return g;
}

// The chase, orbit and first-person cameras all carry this tag at once, so DrivingCameras has to
// leave just one of them on.
Camera* MainCameraOn(GameObject* g, float fieldOfView, float near, float far) {
    g->tag = "MainCamera";
    auto* cam = g->AddComponent<Camera>();
    cam->fieldOfView = fieldOfView;
    cam->nearClipPlane = near;
    cam->farClipPlane = far;
    return cam;
}

// The lens under a rig's camera, and the camera under the lens (the one a shake moves).
void LensUnder(GameObject* rigCamera, const Lens& l) {
    // Rig camera, lens and main camera are three nested transforms: the rig places the first, the
    // clearance sits on the second, and a shake can offset the third without disturbing the two
    // above it.
    GameObject* lens = Child(rigCamera, "Lens");
    auto* clear = lens->AddComponent<CameraClearance>();
    clear->radius = l.radius;
    clear->recoverSpeed = l.recoverSpeed;
    clear->mask = LayerMask::GetMask({"Default"});
    MainCameraOn(Child(lens, "Main Camera"), l.fieldOfView, l.near, l.far);
}

// The centre stands followHeight above the spawn point and the camera hangs followDistance behind
// it on the centre's own z axis. With heading 0, spawn at the origin, height 2 and distance 6, the
// camera starts at (0, 2, -6), looking at the point lookHeight above the spawn.
GameObject* Chase(const DataValue& j, const Lens& lens, const Vector3& spawn, const Quaternion& heading) {
    GameObject* root = GameObject::Create("RacingCam");
    auto* rig = root->AddComponent<RacingCam>();
    rig->cameramod = j.Choice("mode", {"Racing", "Drift"}) == 0 ? CameraMod::Racing : CameraMod::Drift;
    rig->followDistance = j.Number("followDistance", 1, 40);
    rig->followHeight = j.Number("followHeight", 0, 20);
    rig->lookHeight = j.Number("lookHeight", 0, 5);
    rig->smoothMoveIntensity = j.Number("smoothMove", 0.001f, 1);
    rig->smoothRotationIntensity = j.Number("smoothRotation", 0.001f, 10);
    rig->smoothHeight = j.Number("smoothHeight", 0.001f, 1);
    rig->maxAngleX = j.Number("maxAngle", 0, 90);
    rig->currentRotY = j.Number("driftYaw", -1, 1);
    rig->raycastDistance = j.Number("raycastDistance", 0.6f, 20);
    GameObject* center = Child(root, "Center");
    // The centre is posed before the camera is aimed, because LookAt works from the camera's place
    // in the world, which hangs on its parent.
    center->transform()->SetPositionAndRotation(spawn + Vector3(0, rig->followHeight, 0), heading);
    GameObject* camera = Child(center, "Camera");
    camera->transform()->SetLocalPosition({0, 0, -rig->followDistance});
    camera->transform()->LookAt(spawn + Vector3::up() * rig->lookHeight);
    LensUnder(camera, lens);
    rig->center = center->transform();
    rig->camera = camera->transform();
    rig->rotControl = Child(root, "RotControl")->transform();
    return root;
}

GameObject* Orbit(const DataValue& j, const Lens& lens, const Vector3& spawn, const Quaternion& heading) {
    GameObject* root = GameObject::Create("FreeCam");
    root->transform()->SetPositionAndRotation(spawn, heading);
    auto* rig = root->AddComponent<FreeCam>();
    rig->xSpeed = j.Number("xSpeed", 0, 100);
    rig->ySpeed = j.Number("ySpeed", 0, 100);
    rig->zoomSpeed = j.Number("zoomSpeed", 0, 10000);
    rig->wheelSpeed = j.Number("wheelSpeed", 0, 100);
    rig->minYAngle = j.Number("minPitch", -89, 89);
    // The minimum just read is the lower bound here, so an upside-down pitch range is refused; the
    // zoom pair below does the same. Keep each minimum read ahead of its maximum.
    rig->maxYAngle = j.Number("maxPitch", rig->minYAngle, 89);
    rig->minZoom = j.Number("minZoom", 0.5f, 100);
    rig->maxZoom = j.Number("maxZoom", rig->minZoom, 200);
    rig->followSmooth = j.Number("followSmooth", 0.001f, 1);
    rig->lookHeight = j.Number("lookHeight", 0, 5);
    GameObject* origin = Child(root, "Origin");
    GameObject* camera = Child(origin, "Camera");
    // Starts halfway through the zoom range: limits of 4 and 10 put the camera 7 behind the
    // origin.
    camera->transform()->SetLocalPosition({0, 0, -(rig->minZoom + rig->maxZoom) * 0.5f});
    camera->transform()->LookAt(spawn + Vector3::up() * rig->lookHeight);
    auto* height = camera->AddComponent<CamSetHeight>();
    height->freeCam = rig;
    height->targetDistance = j.Number("groundDistance", 0, 50);
    height->ysmooth = j.Number("groundSmooth", 0, 100);
    height->mask = LayerMask::GetMask({"Default"});
    LensUnder(camera, lens);
    rig->origin = origin->transform();
    rig->cam = camera;
    return root;
}

// Only the far plane comes from the shared lens; this view has its own field of view and near
// plane, and no clearance. The component is returned rather than the object, since the switch
// holds it and reaches the camera through cameraobje.
CameraRigiBody* FirstPerson(const DataValue& j, const Lens& lens, const Vector3& spawn, const Quaternion& heading) {
    GameObject* g = GameObject::Create("FpsCam");
    g->transform()->SetPositionAndRotation(spawn + Vector3(0, 1.3f, 0), heading);
    auto* fps = g->AddComponent<CameraRigiBody>();
    fps->lookAtSmooth = j.Number("lookAtSmooth", 0.001f, 1);
    Camera* cam = MainCameraOn(g, j.Number("fieldOfView", 20, 120), j.Number("near", 0.01f, 1), lens.far);
    fps->cameraobje = cam;
    return fps;
}

}  // namespace

std::string CamerasFile() {
    return ContentDir() + "/cameras/cameras.json";
}

GameObject* DrivingCameras(const Vector3& spawn, float heading) {
    const DataFile file = DataFile::Read(CamerasFile());
    const DataValue j = file.root();
    const Cameras::cameras view = Cameras::cameras(int(j.Choice("defaultView", kViews)) + 1);
    const Lens lens = ReadLens(j.Object("lens"));
    const Quaternion turn = Quaternion::Euler(0, heading, 0);
    // All three sections are fetched before the first object is made, so one that cannot be read
    // stops the build with nothing created yet.
    const DataValue chase = j.Object("chase"), orbit = j.Object("orbit"), first = j.Object("firstPerson");

    GameObject* switcher = GameObject::Create("Cameras");
    auto* cams = switcher->AddComponent<Cameras>();
    cams->cameraEnum = view;
    switcher->AddComponent<CamShakeEffect>();
    switcher->AddComponent<CamBlur>();
    cams->RacingCam = Chase(chase, lens, spawn, turn);
    cams->freeCam = Orbit(orbit, lens, spawn, turn);
    cams->fpsCam = FirstPerson(first, lens, spawn, turn);
    // Until the car comes the map shows its default view: its rig alone is on.
    cams->RacingCam->SetActive(view == Cameras::cameras::RACINGCAM);
    cams->freeCam->SetActive(view == Cameras::cameras::FREECAM);
    // Unlike the other two rigs, this one keeps its object active and has just its Camera
    // switched, so CameraRigiBody's object stays on in the other views.
    cams->fpsCam->cameraobje->SetEnabled(view == Cameras::cameras::FPSCAM);
    return switcher;
}

// Uses the lens's field of view and clip distances, but puts the camera straight on the orbiting
// object, with no lens object between.
GameObject* GarageCamera() {
    const DataFile file = DataFile::Read(CamerasFile());
    const Lens lens = ReadLens(file.root().Object("lens"));
    const DataValue j = file.root().Object("garage");
    const Vector3 at = Point(j, "position"), lookAt = Point(j, "lookAt");
    GameObject* g = GameObject::Create("Main Camera");
    g->transform()->SetPosition(at);
    g->transform()->LookAt(lookAt);
    MainCameraOn(g, lens.fieldOfView, lens.near, lens.far);
    auto* orbit = g->AddComponent<GarageOrbit>();
    orbit->focusHeight = j.Number("focusHeight", 0, 5);
    orbit->xSpeed = j.Number("xSpeed", 0, 1000);
    orbit->ySpeed = j.Number("ySpeed", 0, 1000);
    orbit->yMinLimit = j.Number("minPitch", -89, 89);
    orbit->yMaxLimit = j.Number("maxPitch", orbit->yMinLimit, 89);
    orbit->distanceMin = j.Number("minZoom", 0.1f, 100);
    orbit->distanceMax = j.Number("maxZoom", orbit->distanceMin, 200);
    // Must follow the two zoom limits, which are its bounds: with limits of 3 and 8, a starting
    // distance of 9 is refused.
    orbit->tDistance = j.Number("distance", orbit->distanceMin, orbit->distanceMax);
    orbit->smoothTime = j.Number("smoothTime", 0.01f, 100);
    orbit->touchZoom = g->AddComponent<PinchZoom>();
    return g;
}

}  // namespace content

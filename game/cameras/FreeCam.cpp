/*
 * Orbits the car by touch or mouse. Update only changes the yaw, pitch and zoom numbers;
 * LateUpdate applies them to the rig, the pivot and the camera in that order, then lets the
 * clearance lens react. The zoom is read when the rig is switched on and saved when it goes off.
 * CamSetHeight works apart from this in the physics step, adjusting its own height from the ground
 * below and the current zoom.
 */
#include "game/cameras/FreeCam.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "game/cameras/CameraFollow.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/data/GamePrefs.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void FreeCam::Awake() {
    maxYAngle = kPitchLimit;
    layer_mask = LayerMask::GetMask({"UI"});
}

void FreeCam::Start() {
    guiCam = UICamera::FindCameraForLayer(LayerMask::NameToLayer("UI"));
}

void FreeCam::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) {
        target = car ? car->transform() : nullptr;
        start = target != nullptr;
    });
    // Only the shown rig is on: switched on later, it takes the car that is already there.
    if (GameObject* car = follow::CurrentCar()) {
        target = car->transform();
        start = true;
    }
    currentZoom = GamePrefs::GetFloat(kZoomKey, (minZoom + maxZoom) * 0.5f);
}

void FreeCam::OnDisable() {
    GamePrefs::SetFloat(kZoomKey, currentZoom);
}

bool FreeCam::OverUI(Vector2 screen) const {
    // Without an interface camera no point counts as being over the interface.
    return guiCam && UICamera::IsOverUI(screen, 10);
}

void FreeCam::Update() {
    if (Application::isMobilePlatform()) TouchInput(Time::deltaTime());
    else MouseInput();
}

void FreeCam::TouchInput(float dt) {
    touches.clear();
    InputAPI* api = InputAPI::Instance;
    const bool throttle = api && api->SlideGaz && api->SlideGaz->ValueOutput() != 0;
    // While the throttle gives a value every touch is marked as the interface's, so no finger
    // turns or zooms the view.
    for (const Touch& t : Input::touches()) touches.push_back({throttle || OverUI(t.position), t});
    if (touches.size() >= 2 && !touches[0].UI && !touches[1].UI) {
        const float apart = Vector2::Distance(touches[0].touch.position, touches[1].touch.position);
        // The first frame of a pinch only records the finger distance; otherwise the zoom would
        // jump by a stale difference.
        if (!zoombool) {
            lastZoom = apart;
            zoombool = true;
        } else {
            diff = (lastZoom - apart) * 0.005f;
            // The reference moves only halfway, which spreads a pinch over several frames: from
            // 200 to 300 diff is -0.5 and the reference 250, and with the fingers still the next
            // diff is -0.25.
            lastZoom = (lastZoom + apart) * 0.5f;
            currentZoom = Mathf::Clamp(currentZoom + diff * zoomSpeed * dt, minZoom, maxZoom);
        }
        return;
    }
    zoombool = false;
    for (const Touchs& t : touches) {
        if (t.UI) continue;
        xRotate += dt * xSpeed * t.touch.deltaPosition.x;
        yRotate -= dt * ySpeed * t.touch.deltaPosition.y;
    }
}

void FreeCam::MouseInput() {
    // A press that lands on a button or a control is the interface's, not the orbit's.
    if (Input::GetMouseButtonDown(0)) {
        Vector3 m = Input::mousePosition();
        // This is decided at the press and holds for the whole drag, so a drag begun on the view
        // keeps turning it when it crosses a button.
        mouseOnUI_ = OverUI({m.x, m.y});
    }
    if (Input::GetMouseButton(0) && !mouseOnUI_) {
        xRotate += xSpeed * Input::GetAxis("Mouse X") * 0.5f;
        yRotate -= ySpeed * Input::GetAxis("Mouse Y") * 0.5f;
    }
    currentZoom = Mathf::Clamp(currentZoom + Input::GetAxis("Mouse ScrollWheel") * wheelSpeed, minZoom, maxZoom);
}

void FreeCam::LateUpdate() {
    if (!start || !target || !origin || !cam) return;
    const float dt = Time::deltaTime();
    // Clamping here bounds the pitch for touch and mouse alike.
    yRotate = Mathf::Clamp(yRotate, minYAngle, maxYAngle);
    // The rig turns with the car; the pivot adds the player's yaw and sets the pitch.
    Vector3 rig = transform()->eulerAngles();
    transform()->SetEulerAngles({rig.x, target->eulerAngles().y, rig.z});
    transform()->SetPosition(
        Vector3::Lerp(transform()->position(), target->position(), follow::StepShare(followSmooth, dt)));
    // The local yaw goes first so that the world angles read back hold both turns: on a level rig,
    // a car at 90 and a player yaw of 30 give 120. Only the pitch is then replaced.
    origin->SetLocalEulerAngles({0, xRotate, 0});
    Vector3 pivot = origin->eulerAngles();
    origin->SetEulerAngles({yRotate, pivot.y, pivot.z});
    Transform* c = cam->transform();
    Vector3 local = c->localPosition();
    c->SetLocalPosition({local.x, local.y, -currentZoom});
    const Vector3 lookAt = target->position() + Vector3::up() * lookHeight;
    c->LookAt(lookAt);
    // The lens comes last because its sweep ends at the camera's position, which must be final for
    // this frame.
    if (auto* lens = c->GetComponentInChildren<CameraClearance>()) lens->Clear(lookAt, target->gameObject());
}

void CamSetHeight::FixedUpdate() {
    if (!freeCam) return;
    Transform* t = transform();
    const Vector3 at = t->position();
    RaycastHit hit;
    // Starting 8 above the object also finds ground that lies higher than the object itself.
    if (!Physics::Raycast(at + Vector3::up() * 8, Vector3::down(), hit, 100, mask, QueryTriggerInteraction::Ignore))
        return;
    const float h = hit.distance - 8;
    distance = Mathf::Max(0.0f, targetDistance - h);
    // With targetDistance 5, full zoom and the ground 3 below, distance is 2 and the wanted height
    // is 2 * (-3 + 5) = 4.
    const float wanted =
        std::fabs(distance * ((hit.point - at).y + targetDistance * freeCam->currentZoom / freeCam->maxZoom));
    const Vector3 local = t->localPosition();
    Vector3 moved = Vector3::Lerp(local, {at.x, wanted, local.z}, ysmooth * Time::fixedDeltaTime());
    // Sideways offset is always zeroed and z is the same at both ends of the lerp, so only the
    // height changes.
    moved.x = 0;
    t->SetLocalPosition(moved);
}

/*
 * Turns drags and zoom into a camera pose once a frame: input feeds yaw and pitch speeds, the
 * speeds move the angles, and the camera eases to the place that angles, distance and focus point
 * give. On mobile the zoom comes from PinchZoom through touchZoom, elsewhere from the wheel.
 * LookAt only sets goals, which LateUpdate eases to until a drag or LookAtCar ends the turn. A
 * ready car replaces the target and drops the page's focus.
 */
#include "game/cameras/GarageOrbit.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UICamera.h"
#include "game/cameras/CameraFollow.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

namespace {

Camera* UiCamera() {
    return UICamera::FindCameraForLayer(LayerMask::NameToLayer("UI"));
}

// Over a widget's collider, on any layer, within reach of the UI camera's ray.
bool OverAnyWidget(Vector2 screen, float reach) {
    UICamera* ui = UICamera::eventHandler();
    UIHit hit;
    return ui && ui->Raycast(screen, hit, reach, ~0);
}

}  // namespace

void PinchZoom::Start() {
    guiCam = UiCamera();
}

void PinchZoom::Update() {
    const auto& touches = InputSystem::Current().touches();
    if (touches.size() != 2) {
        touchWhell = 0;
        return;
    }
    const Touch& a = touches[0];
    const Touch& b = touches[1];
    if (OverAnyWidget(a.position, 100) || OverAnyWidget(b.position, 100)) return;
    // Position less delta is where a finger was a frame ago. Fingers 500 pixels apart then and 392
    // now, on a screen 1080 high, give 108 / 1080 = 0.1.
    const float before = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    const float now = Vector2::Distance(a.position, b.position);
    const float screen = float(std::max(Screen::height(), 1));
    touchWhell = (before - now) / screen;
}

// Takes off one turn at most, so 370 becomes 10 before the clamp, but 730 would become 370 and end
// at max.
float GarageOrbit::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Mathf::Clamp(angle, min, max);
}

void GarageOrbit::Awake() {
    layer_mask = LayerMask::GetMask({"UI"});
}

void GarageOrbit::Start() {
    guiCam = UiCamera();
    Vector3 e = transform()->eulerAngles();
    rotationYAxis = e.y;
    // Pitches are kept in -180 .. 180 so the limits read as they are written.
    rotationXAxis = e.x > 180 ? e.x - 360 : e.x;
}

void GarageOrbit::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) {
        target = car ? car->transform() : nullptr;
        // The page's point was in the old car's frame. With focusKnown_ cleared the next frame
        // starts at the new focus instead of sliding over from the old one.
        pageFocus_ = false;
        focusKnown_ = false;
    });
}

void GarageOrbit::LookAt(const Vector3& focus, const Vector3& eye) {
    const Vector3 away = eye - focus;
    // An eye on the focus gives no direction to look along, so the view stays as it is.
    if (away.sqrMagnitude() < 1e-6f) return;
    if (!target) return;
    // Kept in the car's frame, so the focus stays on the same spot of the car if the car moves or
    // turns.
    pageFocusLocal_ = target->InverseTransformPoint(focus);
    pageFocus_ = true;
    const Vector3 fwd = (-away).normalized();
    // rotationYAxis is never wrapped, so the goal is the present yaw plus the shortest turn: from
    // 350 to a heading of 10 it is 370, a turn of 20 degrees and not 340 back.
    easeYaw_ = rotationYAxis + Mathf::DeltaAngle(rotationYAxis, std::atan2(fwd.x, fwd.z) * Mathf::Rad2Deg);
    // Looking down is a positive pitch, hence the minus: a fwd.y of -0.5 gives 30 degrees.
    easePitch_ = ClampAngle(-std::asin(Mathf::Clamp(fwd.y, -1.0f, 1.0f)) * Mathf::Rad2Deg, yMinLimit, yMaxLimit);
    tDistance = Mathf::Clamp(away.magnitude(), distanceMin, distanceMax);
    // Spin left from a drag would carry the view away from the goal while it eases.
    velocityX = velocityY = 0;
    easing_ = true;
}

void GarageOrbit::LookAtCar() {
    pageFocus_ = false;
    easing_ = false;
}

void GarageOrbit::ReadInput() {
    if (Application::isMobilePlatform()) {
        if (Input::touchCount() != 1) return;
        Touch t = Input::GetTouch(0);
        if (t.phase != TouchPhase::Moved || UICamera::IsOverUI(t.position, 10)) return;
        velocityX += xSpeed * t.deltaPosition.x * 0.01f;
        velocityY += ySpeed * t.deltaPosition.y * 0.01f;
        easing_ = false;
        return;
    }
    // A press that lands on a button or a slider is the interface's, not the orbit's.
    if (Input::GetMouseButtonDown(0)) {
        Vector3 m = Input::mousePosition();
        mouseOnUI_ = UICamera::IsOverUI({m.x, m.y}, 10);
    }
    if (Input::GetMouseButton(0) && !mouseOnUI_) {
        float dx = Input::GetAxis("Mouse X"), dy = Input::GetAxis("Mouse Y");
        velocityX += xSpeed * dx * 0.5f;
        velocityY += ySpeed * dy * 0.5f;
        // Holding the button still does not break off a turn towards a page's view; only movement
        // does.
        if (dx != 0 || dy != 0) easing_ = false;
    }
}

void GarageOrbit::LateUpdate() {
    if (!target) return;
    const float dt = Time::deltaTime();
    ReadInput();
    if (easing_) {
        const float k = Mathf::Clamp01(dt * 5);
        rotationYAxis = Mathf::Lerp(rotationYAxis, easeYaw_, k);
        rotationXAxis = Mathf::Lerp(rotationXAxis, easePitch_, k);
    }
    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);

    const float wheel = Application::isMobilePlatform() ? (touchZoom ? touchZoom->touchWhell : 0.0f)
                                                         : Input::GetAxis("Mouse ScrollWheel");
    // Zoom moves the goal and distance follows it: a value of 0.1 brings the goal 0.5 nearer.
    tDistance = Mathf::Clamp(tDistance - wheel * 5, distanceMin, distanceMax);
    distance = Mathf::Lerp(distance, tDistance, dt * 5);

    const Vector3 wantedFocus = pageFocus_ ? pageFocusLocal_ : Vector3(0, focusHeight, 0);
    focusShown_ = focusKnown_ ? Vector3::Lerp(focusShown_, wantedFocus, Mathf::Clamp01(dt * 5)) : wantedFocus;
    focusKnown_ = true;
    const Vector3 focus = target->TransformPoint(focusShown_);
    const Quaternion rotation = Quaternion::Euler(rotationXAxis, rotationYAxis, 0);
    const Vector3 wanted = focus + rotation * Vector3(0, 0, -distance);
    // The orbit is laid out in the frame of the rig the menu moves between its camera points, so a
    // move of the rig shifts the whole view (the car higher or lower on the screen).
    Transform* t = transform();
    Transform* rig = t->parent();
    Vector3 at = Vector3::Lerp(t->localPosition(), wanted, dt * 5);
    // Never below the floor.
    const Vector3 world = rig ? rig->TransformPoint(at) : at;
    RaycastHit hit;
    // Keeps 0.4 between the camera and what lies under it: a floor 0.1 below gives a lift of 0.3,
    // and one 2 below gives -1.6, which Max turns into no lift.
    if (Physics::Raycast(world, -t->up(), hit, 10, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore))
        at.y += Mathf::Max(0.0f, hit.point.y + 0.4f - world.y);
    t->SetLocalPosition(at);
    // With the camera on the focus there is no direction to take, so the last rotation stays.
    if ((focus - at).sqrMagnitude() > 1e-8f) t->SetLocalRotation(Quaternion::LookRotation(focus - at));

    // The inertia of a drag: with smoothTime 2 and a frame of 0.02 s, each frame takes 4 percent
    // off the speed.
    velocityX = Mathf::Lerp(velocityX, 0.0f, dt * smoothTime);
    velocityY = Mathf::Lerp(velocityY, 0.0f, dt * smoothTime);
}

/*
 * Converts a finger's movement over the wheel into an accumulated angle, tAngle, and publishes it
 * as difAngle, the share of sensWheel. Each Update first handles the touches; if they have let go
 * of the wheel (touchOut), it then moves the angle one step back towards zero. firstAng links
 * successive measurements: it holds the handle's last angle and has to be renewed whenever the
 * handle is turned or reset.
 */
#include "game/controls/SteeringWheel_V1.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {
// How far the ray from the UI camera looks for the wheel.
constexpr float kWheelRayDistance = 100;
// A change this large is a jump (across the 0/360 seam), not a turn.
constexpr float kJump = 50;
}  // namespace

void SteeringWheel_V1::Start() {
    InvokeCheckCamera();
    // Looked up a second time half a second later; a failed lookup keeps the camera already found.
    Invoke("InvokeCheckCamera", 0.5f, &SteeringWheel_V1::InvokeCheckCamera);
    TouchID = -1;
    if (direksiyon) {
        direksiyon->transform()->SetRotation(Quaternion::identity());
        firstAng = direksiyon->transform()->eulerAngles().z;
        direksiyon->SetActive(true);
    }
    // Replaces whatever value the field held before Start.
    sensitive = 0.6f;
    if (direksiyonTexture) {
        direksiyonTexture->SetActive(true);
        if (auto* sprite = direksiyonTexture->GetComponent<UISprite>()) sprite->SetDimensions(300, 300);
    }
}

void SteeringWheel_V1::InvokeCheckCamera() {
    if (Camera* cam = UICamera::FindCameraForLayer(gameObject()->layer)) UiCamera = cam;
}

void SteeringWheel_V1::Update() {
    if (debugAngle) debugAngle->SetText(NumberFormat::General(difAngle));
    TouchTest();
    if (touchOut) BackToCentre();
}

bool SteeringWheel_V1::OnWheel(Vector2 screen) const {
    if (!UiCamera) return false;
    auto* caster = UiCamera->GetComponent<UICamera>();
    if (!caster) return false;
    UIHit hit;
    return caster->Raycast(screen, hit, kWheelRayDistance) && hit.gameObject->CompareTag("steeringwheel");
}

// The caller must have checked direksiyon, and OnWheel must have succeeded, which guarantees
// UiCamera; neither is tested here.
float SteeringWheel_V1::MeasureTurn(Vector2 screen) {
    Transform* handle = direksiyon->transform();
    Vector3 touch = UiCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
    Vector3 d = handle->position() - touch;
    handle->SetRotation(Quaternion::Normalize({d.x, d.y, 0, 0}));
    float a = handle->eulerAngles().z;
    float f = (a - firstAng) * sensitive;
    // Stored even when the caller discards the result, so the next turn is measured from the new
    // angle. Going from 359 to 1 gives -358 x 0.6 = -214.8, which is dropped as a jump, and a
    // following move to 3 gives 1.2.
    firstAng = a;
    return f;
}

void SteeringWheel_V1::TouchTest() {
    const auto& touches = InputSystem::Current().touches();
    for (const Touch& touch : touches) {
        if (touch.phase == TouchPhase::Moved) {
            if (OnWheel(touch.position)) {
                difAngle = tAngle / sensWheel;
                TouchID = touch.fingerId;
                touchOut = false;
                if (!direksiyon || !direksiyonTexture) continue;
                float f = MeasureTurn(touch.position);
                if (std::fabs(f) >= kJump) continue;
                Transform* image = direksiyonTexture->transform();
                if (f < -0.01f) {
                    // Within 10 degrees of the end the wheel snaps to the full turn: at -345 a
                    // change of -6 would make -351, so it becomes -360. The image is set outright
                    // here instead of rotated, which keeps it in step with tAngle.
                    if (tAngle + f < -350) {
                        image->SetLocalEulerAngles({0, 0, -360});
                        tAngle = -360;
                    } else {
                        // The image turns opposite in sign to tAngle, and BackToCentre relies on
                        // the same convention when it undoes the turn.
                        image->Rotate({0, 0, -f});
                        tAngle += f;
                    }
                } else if (f > 0.01f) {
                    if (tAngle + f > 350) {
                        image->SetLocalEulerAngles({0, 0, 360});
                        tAngle = 360;
                    } else {
                        image->Rotate({0, 0, -f});
                        tAngle += f;
                    }
                }
            } else if (touches.size() == 1) {
                TouchID = -1;
                touchOut = true;
            }
        }
        // Lifting another finger, such as one on a pedal, must not release the wheel.
        if ((touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) &&
            touch.fingerId == TouchID)
            touchOut = true;
    }
}

void SteeringWheel_V1::BackToCentre() {
    if (tAngle == 0) {
        touchOut = false;
    } else {
        Transform* image = direksiyonTexture ? direksiyonTexture->transform() : nullptr;
        if (tAngle > 0) {
            // The step is taken once per Update. With a backStep of 25, a turn of 60 goes to 35,
            // 10 and then -15, where the changed sign shows that the centre was passed and
            // ResetWheel sets exactly 0. Landing on 0 directly ends the return in the next Update
            // instead.
            tAngle -= backStep;
            if (image) image->Rotate({0, 0, backStep});
            if (tAngle < 0) ResetWheel();
        } else {
            tAngle += backStep;
            if (image) image->Rotate({0, 0, -backStep});
            if (tAngle > 0) ResetWheel();
        }
    }
    difAngle = tAngle / sensWheel;
}

void SteeringWheel_V1::ResetWheel() {
    tAngle = 0;
    if (direksiyonTexture) direksiyonTexture->transform()->SetLocalRotation(Quaternion::identity());
    if (direksiyon) {
        direksiyon->transform()->SetLocalRotation(Quaternion::identity());
        // Taken again after the handle was reset, or the next touch would be measured against the
        // angle from before the release.
        firstAng = direksiyon->transform()->eulerAngles().z;
    }
    touchOut = false;
}

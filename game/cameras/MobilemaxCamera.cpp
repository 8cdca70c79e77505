/*
 * Keeps goals for angle and distance and eases the camera towards them every LateUpdate. Init
 * takes the starting values from the camera's present pose; touches then change the angles, the
 * distance and the pan offset. They count only while en is set, which each drag start decides by
 * the name of the object it began on.
 */
#include "game/cameras/MobilemaxCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/UICamera.h"
#include "game/cameras/GarageOrbit.h"

using namespace engine;

void MobilemaxCamera::Start() {
    drag_ = UICamera::onDragStart().Subscribe([this](GameObject* g) { en = g && g->name == kMenuObject; });
    started_ = true;
    Init();
}

void MobilemaxCamera::OnEnable() {
    // OnEnable runs before the first Start, so that first Init is left to Start; later enables
    // take the pose afresh.
    if (started_) Init();
}

void MobilemaxCamera::Init() {
    Transform* t = transform();
    if (!target) {
        GameObject* go = GameObject::Create("Cam Target");
        go->transform()->SetPosition(t->position() + t->forward() * distance);
        target = go->transform();
    }
    distance = Vector3::Distance(t->position(), target->position());
    currentDistance = desiredDistance = distance;
    position = t->position();
    rotation = currentRotation = desiredRotation = t->rotation();
    xDeg = Vector3::Angle(Vector3::right(), t->right());
    yDeg = Vector3::Angle(Vector3::up(), t->up());
}

void MobilemaxCamera::LateUpdate() {
    if (!target) return;
    const float dt = Time::deltaTime();
    Transform* t = transform();
    const int n = Input::touchCount();
    if (n == 2 && en) {
        Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        const float before = Vector2::Distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        const float now = Vector2::Distance(a.position, b.position);
        // Scaled by the distance itself, so steps get finer close up: at distance 5 and zoomRate
        // 10, fingers closing by 100 pixels in a 0.02 s frame add 0.25.
        desiredDistance += (before - now) * dt * zoomRate * 0.0025f * Mathf::Abs(desiredDistance);
        desiredDistance = Mathf::Clamp(desiredDistance, minDistance, maxDistance);
        currentDistance = Mathf::Lerp(currentDistance, desiredDistance, dt * zoomDampening);
        const Vector3 pointer{a.position.x, a.position.y, 0};
        // A pan is measured from where the first finger is when either one lands, on top of the
        // offset reached by then, so a new pan carries on from the last.
        if (a.phase == TouchPhase::Began || b.phase == TouchPhase::Began) {
            FirstPosition = pointer;
            lastOffset = targetOffset;
        }
        if (a.phase == TouchPhase::Moved || b.phase == TouchPhase::Moved) {
            SecondPosition = pointer;
            delta = SecondPosition - FirstPosition;
            // The offset is subtracted from the camera's position below: a drag to the right moves
            // the camera left, and the scene goes with the finger.
            targetOffset = lastOffset + t->right() * delta.x * 0.003f + t->up() * delta.y * 0.003f;
        }
    } else if (n == 1 && en) {
        Touch a = Input::GetTouch(0);
        if (a.phase == TouchPhase::Moved) {
            xDeg += a.deltaPosition.x * xSpeed * 0.002f;
            yDeg = GarageOrbit::ClampAngle(yDeg - a.deltaPosition.y * ySpeed * 0.002f, float(yMinLimit),
                                           float(yMaxLimit));
        }
    }
    desiredRotation = Quaternion::Euler(yDeg, xDeg, 0);
    currentRotation = t->rotation();
    rotation = Quaternion::Lerp(currentRotation, desiredRotation, dt * zoomDampening);
    t->SetRotation(rotation);
    // Uses the eased rotation and not the goal, so the target holds its place in the view during a
    // turn.
    position = target->position() - (rotation * Vector3::forward()) * currentDistance - targetOffset;
    t->SetPosition(position);
}

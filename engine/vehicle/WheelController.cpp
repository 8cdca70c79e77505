/*
 * Reports a wheel's last ground contact and poses its visual object from the spring length, the
 * steering angle and a spin angle accumulated each frame.
 */
#include "engine/vehicle/WheelController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/vehicle/VehicleController.h"

namespace engine {

GameObject* WheelHit::gameObject() const {
    Collider* c = collider.get();
    return c ? c->gameObject() : nullptr;
}

Transform* WheelHit::transform() const {
    Collider* c = collider.get();
    return c ? c->transform() : nullptr;
}

bool WheelController::GetGroundHit(WheelHit& out) const {
    if (!grounded) return false;
    out = hit_;
    return true;
}

VehicleController* WheelController::vehicle() const {
    return vehicle_.get();
}

Vector3 WheelController::wheelCenter() const {
    Transform* t = transform();
    return t->position() - t->up() * springLength;
}

void WheelController::LateUpdate() {
    // One rpm is 360 degrees in 60 seconds, or 6 degrees per second: 100 rpm over 0.02 s adds 12
    // degrees.
    spin_ += rpm() * 6.0f * Time::deltaTime();
    if (spin_ > 360 || spin_ < -360) spin_ = std::fmod(spin_, 360.0f);
    GameObject* v = visual.get();
    if (!v) return;
    Transform* t = transform();
    // Applied right to left: spin about the axle, then steer, then the object's own rotation.
    // Swapping the first two would make the axle wobble.
    Quaternion rotation = t->rotation() * Quaternion::AngleAxis(steerAngle_, Vector3::up()) *
                          Quaternion::AngleAxis(spin_, Vector3::right());
    v->transform()->SetPositionAndRotation(wheelCenter(), rotation);
}

}  // namespace engine

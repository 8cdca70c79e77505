/*
 * Frame-rate independent smoothing, car lookups and obstacle avoidance for the camera rigs. A rig
 * places its camera first and then calls Clear, which sweeps from the looked-at point to that
 * camera and moves only the lens below it. The reach kept between frames lets the lens jump in at
 * once but return gradually.
 */
#include "game/cameras/CameraFollow.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

namespace follow {

float StepShare(float perStep, float dt) {
    perStep = Mathf::Clamp01(perStep);
    if (perStep >= 1) return 1;
    const float step = Time::fixedDeltaTime();
    if (!(step > 0) || !(dt > 0)) return 0;
    // After n steps (1 - perStep)^n of the way is left, and n is dt / step. At 0.2 per step, a
    // frame lasting two steps covers 1 - 0.8 * 0.8 = 0.36.
    return 1 - std::pow(1 - perStep, dt / step);
}

GameObject* CurrentCar() {
    return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
}

float SteeringOf(const GameObject* car) {
    if (!car) return 0;
    auto* vc = car->GetComponent<VehicleController>();
    return vc ? Mathf::Clamp(vc->input.horizontal, -1.0f, 1.0f) : 0.0f;
}

}  // namespace follow

namespace {

bool PartOf(const RaycastHit& hit, const GameObject* car) {
    if (!car || !hit.collider) return false;
    // Walking up the parents makes a collider on any child object count as the car's.
    for (Transform* t = hit.collider->transform(); t; t = t->parent())
        if (t->gameObject() == car) return true;
    return false;
}

}  // namespace

void CameraClearance::Clear(const Vector3& from, const GameObject* car) {
    Transform* rigCamera = transform()->parent();
    if (!rigCamera) return;
    const Vector3 to = rigCamera->position();
    const Vector3 line = to - from;
    const float full = line.magnitude();
    // With both points together there is no direction to sweep, and the division below would be by
    // almost zero.
    if (full < 1e-4f) {
        transform()->SetLocalPosition(Vector3::zero());
        pulledIn_ = 0;
        return;
    }
    const Vector3 dir = line / full;
    // The sweep starts inside the car; each of the car's own colliders it meets is stepped past.
    float free = full;
    Vector3 start = from;
    float travelled = 0;
    for (int i = 0; i < 4; ++i) {
        RaycastHit hit;
        if (!Physics::SphereCast(start, radius, dir, hit, full - travelled, mask, QueryTriggerInteraction::Ignore))
            break;
        if (!PartOf(hit, car)) {
            free = travelled + hit.distance;
            break;
        }
        // An own collider hit at 1 m restarts the sweep at 1.05 m; an obstacle 2 m further on then
        // gives free = 3.05.
        travelled += hit.distance + 0.05f;
        start = from + dir * travelled;
        if (travelled >= full) break;
    }
    const float dt = Time::deltaTime();
    // From a reach of 2 m with 5 m free, a 0.1 s frame at 4 m/s allows 2.4 m. A negative reach
    // takes the free distance as it is.
    reach_ = reach_ < 0 ? free : std::min(free, reach_ + recoverSpeed * dt);
    const float at = std::min(reach_, full);
    pulledIn_ = full - at;
    transform()->SetLocalRotation(Quaternion::identity());
    if (pulledIn_ <= 0) transform()->SetLocalPosition(Vector3::zero());
    else transform()->SetPosition(from + dir * at);
}

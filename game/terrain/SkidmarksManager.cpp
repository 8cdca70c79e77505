/*
 * Chains wheel contacts into tracks: LateUpdate hands each wheel's contact to the shared Skidmarks
 * and keeps the returned slot in lastSkid for the next frame. FixedUpdate only stamps the time of
 * the physics step, from which LateUpdate works out how far the car has moved since.
 */
#include "game/terrain/SkidmarksManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/WheelController.h"
#include "game/controls/CustomInput.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/Skidmarks.h"

using namespace engine;

void SkidmarksManager::Awake() {
    lastSkid.assign(Wheels.size(), -1);
    lastFixedUpdateTime = Time::time();
    CarBody = GetComponent<Rigidbody>();
}

void SkidmarksManager::Start() {
    auto* input = GetComponent<CustomInput>();
    // A car without a CustomInput counts as outside the garage.
    enskidmark = !(input && input->isGarage);
}

void SkidmarksManager::FixedUpdate() {
    lastFixedUpdateTime = Time::time();
}

void SkidmarksManager::LateUpdate() {
    Skidmarks* marks = Skidmarks::Instance.get();
    if (!enskidmark || !marks) return;
    // If the wheel list changed size, the old slots no longer match and every track starts anew.
    if (lastSkid.size() != Wheels.size()) lastSkid.assign(Wheels.size(), -1);
    const Vector3 velocity = CarBody ? CarBody->velocity() : Vector3::zero();
    // The contact is from the last physics step; carry it to where the car is in this frame.
    const Vector3 drift = velocity * (Time::time() - lastFixedUpdateTime);
    for (std::size_t i = 0; i < Wheels.size(); ++i) {
        WheelController* wheel = Wheels[i].get();
        if (!wheel) continue;
        if (wheel->isGrounded() || velocity.magnitude() >= 0.1f) {
            // Without a GroundDetected the colour is transparent, so AddSkidMark returns -1 and
            // the track ends.
            Color32 colour = GroundDetected::Instance ? GroundDetected::Instance->GetSkidMarksColor(*wheel)
                                                      : Color32(0, 0, 0, 0);
            const WheelHit& hit = wheel->wheelHit();
            marks->MARK_WIDTH = wheel->tyreWidth;
            lastSkid[i] = marks->AddSkidMark(hit.point + drift, hit.normal, colour, lastSkid[i]);
        } else {
            lastSkid[i] = -1;
        }
    }
}

/*
 * Poses the cab's needles and steering wheel by writing local Euler angles each frame. Enabling
 * looks up the parents once for the garage flag and the vehicle controller, and the update relies
 * on both. Needles need the HUD instance; the wheel needs only the controller, so it turns without
 * a HUD.
 */
#include "game/vehicle/CarInterior.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomInput.h"
#include "game/controls/GUICarHUD.h"

using namespace engine;

namespace {

void Roll(GameObject* g, float angle) {
    Transform* t = g->transform();
    Vector3 e = t->localEulerAngles();
    t->SetLocalEulerAngles({e.x, e.y, angle});
}

}  // namespace

void CarInterior::OnEnable() {
    const CustomInput* input = GetComponentInParent<CustomInput>();
    isGarage = input && input->isGarage;
    vc_ = GetComponentInParent<VehicleController>();
    speedMeterActive = bool(speedMeter);
    rpmMeterActive = bool(rpmMeter);
}

void CarInterior::Update() {
    if (isGarage) return;
    if (const GUICarHUD* hud = GUICarHUD::Instance.get()) {
        // The MaxSpeed test keeps the division from zero. With the defaults, 80 km/h reads 0.5 and
        // puts the needle at 135 degrees.
        if (speedMeterActive && speedMeter && MaxSpeed > 0)
            Roll(speedMeter.get(), NeedleAngle(speedFirstAngle, speedLastAngle, hud->speed / MaxSpeed));
        if (rpmMeterActive && rpmMeter) Roll(rpmMeter.get(), NeedleAngle(rpmFirstAngle, rpmLastAngle, hud->SlideData()));
    }
    // The steering the car takes, whichever control drives it.
    if (wheelConroller && vc_) {
        Transform* t = wheelConroller->transform();
        Vector3 e = t->localEulerAngles();
        t->SetLocalEulerAngles({e.x, MaxAngle * vc_->input.horizontal, e.z});
    }
}

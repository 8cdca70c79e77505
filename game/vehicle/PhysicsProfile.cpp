/*
 * Copies the selected profile and power curve into the car's VehicleController, checking each
 * index separately so one can apply without the other.
 */
#include "game/vehicle/PhysicsProfile.h"

#include "engine/core/GameObject.h"
#include "engine/vehicle/VehicleController.h"

void PhysicsProfile::SetPhysics() {
    auto* vc = GetComponent<engine::VehicleController>();
    if (!vc) return;
    if (ProfileIndex >= 0 && ProfileIndex < int32_t(physicsProfileDatas.size())) {
        const PhysicsProfileData& d = physicsProfileDatas[std::size_t(ProfileIndex)];
        vc->engine.minRPM = float(d.MinRPM);
        vc->engine.maxRPM = float(d.MaxRPM);
        // Replaces the whole figure, including any steps UpgradeSystem has added to maxPower.
        vc->engine.maxPower = float(d.EnginePower);
        vc->transmission.gearMultiplier = d.GearMultipler;
    }
    if (GraphsIndex >= 0 && GraphsIndex < int32_t(PowerGraphs.size()))
        vc->engine.powerCurve = PowerGraphs[std::size_t(GraphsIndex)];
}

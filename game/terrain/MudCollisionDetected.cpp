/*
 * Collects the car's wheels once, then each frame gathers one print zone per wheel turning on this
 * object and hands the batch to the texture.
 */
#include "game/terrain/MudCollisionDetected.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void MudCollisionDetected::Update() {
    if (wheels.empty()) {
        // Until the car is there, keep looking for it.
        GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
        if (!car) return;
        if (!vc) vc = car->GetComponentInChildren<VehicleController>(true);
        if (vc)
            for (WheelController* w : vc->wheels()) wheels.emplace_back(w);
        // The frame that finds the wheels prints nothing; stamping starts with the next one.
        return;
    }
    zone.clear();
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        WheelController* w = wheels[i].get();
        if (!w || !w->isGrounded() || w->wheelHit().gameObject() != gameObject()) continue;
        const float rpm = w->rpm();
        // A parked wheel ends the walk: the wheels after it print nothing this
        // frame.
        if (rpm > -0.1f && rpm < 0.1f) break;
        zone.push_back(UpdateZones(w->wheelHit(), int(i), std::clamp(rpm, -1.0f, 1.0f), *w));
    }
    // With no prints this frame, the texture gets no new zones.
    if (!zone.empty() && texture) texture->SetUpdateZones(zone);
}

UpdateZone MudCollisionDetected::UpdateZones(const WheelHit& hit, int, float rot,
                                             const WheelController& wheel) {
    if (texture) texture->ClearUpdateZones();
    UpdateZone z;
    // The texture's vertical axis is flipped: a contact at v = 0.3 is stamped at 0.7.
    z.updateZoneCenter = Vector3(hit.textureCoord.x, 1 - hit.textureCoord.y, 0);
    z.updateZoneSize = Vector3(brushSize, brushSize, 0);
    z.passIndex = 1;
    z.needSwap = true;
    const float yaw = wheel.transform()->eulerAngles().y;
    // The heading is taken relative to the mud mesh: a wheel at 30 degrees on a mesh at 10 gives
    // 200 forwards and 20 backwards.
    z.rotation = (rot > 0 ? yaw + 180 : yaw) - std::fmod(transform()->eulerAngles().y, 360.0f);
    return z;
}

/*
 * Rewrites two transmission speeds, clutch engagement and up-shift, according to how fast the body
 * moves. Start stores the built values and switches the helper off for a garage car or one without
 * a controller. Update then blends between a launch setting and those stored values.
 */
#include "game/vehicle/ClutchSupport.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/flow/CarPlayer.h"

using namespace engine;

void ClutchSupport::Start() {
    if (!rigi) rigi = GetComponent<Rigidbody>();
    if (!vc) vc = GetComponent<VehicleController>();
    auto* player = GetComponent<CarPlayer>();
    en = !(player && player->GAME_TYPE == Vardo::GAME_TYPE::GARAGE);
    if (!vc) {
        en = false;
        return;
    }
    // Copied before Update first writes to the transmission; read later, these fields could
    // already hold launch values.
    maxRpm = vc->engine.maxRPM;
    minRpm = vc->engine.minRPM;
    targetRpm = vc->transmission.clutchEngagementRPM;
    gearUpTargetRpm = vc->transmission.shiftUpRPM;
}

void ClutchSupport::Update() {
    if (!en || !vc || !rigi) return;
    Transmission& t = vc->transmission;
    const float c = std::clamp(0.5f * rigi->velocity().magnitude(), 0.0f, 1.0f);
    if (!InputAPI::Instance || !InputAPI::Instance->GPedal) {
        t.clutchEngagementRPM = targetRpm;
        return;
    }
    // c reaches 0.8 at 1.6 m/s, so the launch branch runs below that speed. With minRpm 600 and
    // maxRpm 5000, the clutch aims for 3600 at rest and 2100 at 1 m/s, closing half the gap each
    // frame.
    if (1 - c > 0.2f) {
        t.clutchEngagementRPM = Mathf::Lerp(t.clutchEngagementRPM, minRpm + (1 - c) * 0.6f * maxRpm, 0.5f);
        if (t.shiftUpRPM > t.clutchEngagementRPM) t.shiftUpRPM = maxRpm;
    } else {
        t.clutchEngagementRPM = Mathf::Lerp(t.clutchEngagementRPM, targetRpm, 0.5f);
        t.shiftUpRPM = gearUpTargetRpm;
    }
}

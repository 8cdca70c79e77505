/*
 * Creates the sound component on waking, then pushes settings and engine state into it on each
 * update, so later changes to the mixer group or volume still reach it.
 */
#include "engine/vehicle/VehicleSound.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/EngineSound.h"
#include "engine/core/GameObject.h"
#include "engine/vehicle/VehicleController.h"

namespace engine {

void VehicleSound::Awake() {
    car_ = GetComponentInParent<VehicleController>();
    auto* s = gameObject()->AddComponent<EngineSound>();
    s->outputAudioMixerGroup = outputAudioMixerGroup;
    sound_ = s;
}

void VehicleSound::Update() {
    EngineSound* s = sound_.get();
    VehicleController* car = car_.get();
    if (!s) return;
    s->outputAudioMixerGroup = outputAudioMixerGroup;
    s->volume = volume;
    if (!car) {
        s->running = false;
        return;
    }
    s->rpm = car->engine.rpm();
    s->running = car->engine.isRunning() || car->engine.starting();
    s->maxRPM = car->engine.maxRPM;
    // In reverse the pedal that drives is the one that reads negative.
    float pedal = car->transmission.gear() < 0 ? -car->input.vertical : car->input.vertical;
    // Only the driving pedal counts as load: in reverse, vertical -0.6 gives 0.6, while +0.5
    // becomes -0.5 and clamps to 0.
    s->load = std::clamp(pedal, 0.0f, 1.0f);
}

}  // namespace engine

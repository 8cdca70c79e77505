#pragma once
// The vehicle's engine sound: an EngineSound on the car, fed every frame from the VehicleController on
// this object or above it (engine speed, whether it runs, and the throttle as its load).
#include "engine/audio/AudioMixer.h"
#include "engine/audio/EngineSound.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class VehicleController;

class VehicleSound : public Component {
public:
    AudioMixerGroupPtr outputAudioMixerGroup;
    float volume = 1;

    EngineSound* engineSound() const { return sound_.get(); }

    void Awake() override;
    void Update() override;

private:
    Ref<VehicleController> car_;
    Ref<EngineSound> sound_;
};

}  // namespace engine

#pragma once
// The sound of a running engine: two loops made at a reference speed (one off load, one under
// throttle) on audio sources of this object, pitched to the engine's speed and blended by its load.
// Whoever knows the engine (the vehicle) writes rpm, load and running every frame.
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {


class EngineSound : public Component {
public:
    float rpm = 0;
    float load = 0;  // 0 (coasting) .. 1 (full throttle)
    bool running = false;
    float maxRPM = 6000;
    int cylinders = 4;
    float volume = 1;
    AudioMixerGroupPtr outputAudioMixerGroup;

    static constexpr float kReferenceRPM = 1500;

    // The two sources; null before the component woke.
    AudioSource* offLoadSource() const { return off_.get(); }
    AudioSource* onLoadSource() const { return on_.get(); }

    void Awake() override;
    void Update() override;

private:
    Ref<AudioSource> off_, on_;
};

}  // namespace engine

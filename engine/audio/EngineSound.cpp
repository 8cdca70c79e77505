/*
 * Plays a running engine as two looping clips at once, one off load and one on load, created in
 * Awake and steered in Update. Both take the same pitch, so they stay matched in speed while load
 * shifts the volume from one to the other. Update relies on Awake's two sources and does nothing
 * if either is gone.
 */
#include "engine/audio/EngineSound.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ProceduralAudio.h"
#include "engine/core/GameObject.h"

namespace engine {

void EngineSound::Awake() {
    auto make = [&](bool onLoad) {
        auto* s = gameObject()->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->clip = ProceduralAudio::EngineLoop(kReferenceRPM, cylinders, onLoad);
        s->outputAudioMixerGroup = outputAudioMixerGroup;
        s->SetVolume(0);
        return s;
    };
    off_ = make(false);
    on_ = make(true);
}

void EngineSound::Update() {
    AudioSource* off = off_.get();
    AudioSource* on = on_.get();
    if (!off || !on) return;
    off->outputAudioMixerGroup = on->outputAudioMixerGroup = outputAudioMixerGroup;
    bool audible = running && rpm > 50;
    if (!audible) {
        if (off->isPlaying()) off->Stop();
        if (on->isPlaying()) on->Stop();
        return;
    }
    if (!off->isPlaying()) off->Play();
    if (!on->isPlaying()) on->Play();
    // At 3000 rpm the pitch is 2; the clamp holds it at 0.25 below 375 rpm and at 5 above 7500.
    float pitch = std::clamp(rpm / kReferenceRPM, 0.25f, 5.0f);
    off->SetPitch(pitch);
    on->SetPitch(pitch);
    // Louder as it revs; the throttle moves the sound from the soft loop to the hard one.
    float l = std::clamp(load, 0.0f, 1.0f);
    float rev = std::clamp(rpm / std::max(1.0f, maxRPM), 0.0f, 1.0f);
    float v = std::clamp(volume, 0.0f, 1.0f);
    // With volume, revs and load all at 1, this loop keeps 0.8 * 0.3 = 0.24 while the other
    // reaches 0.9.
    off->SetVolume(v * (0.45f + 0.35f * rev) * (1 - 0.7f * l));
    on->SetVolume(v * (0.35f + 0.55f * rev) * l);
}

}  // namespace engine

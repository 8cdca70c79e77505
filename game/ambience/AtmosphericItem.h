#pragma once
// One ambient sound of a map (birds, wind, rain). Played with a delay it fades in to maxVolume, holds,
// and after the delay fades out and pauses, so the next time it is played it goes on from there.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

enum class SoundVolumeDirection { UP = 0, DOWN = 1 };

class AtmosphericItem : public engine::Component {
  public:
    // Below this volume a fading sound is paused.
    static constexpr float kSilent = 0.05f;

    engine::Ref<engine::AudioSource> ASource;
    float maxVolume = 0.1f;
    // The longest the sound is held at full volume, seconds.
    float maxDuration = 10;
    bool smoothEn = false;
    SoundVolumeDirection VolumeType = SoundVolumeDirection::UP;

    // Plays at the source's current volume, without a fade.
    void SoundPlay();
    // Plays and fades in; fades out after closeDelay seconds.
    void SoundPlay(float closeDelay);
    void StopDelay();
    void Update() override;
};

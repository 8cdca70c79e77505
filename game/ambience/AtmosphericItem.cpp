/*
 * Fades one audio source between playing and paused. The delayed play starts the source, aims the
 * fade up and books the call that aims it down; the frame update then eases the volume until that
 * fade ends and clears smoothEn.
 */
#include "game/ambience/AtmosphericItem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"

void AtmosphericItem::SoundPlay() {
    if (ASource) ASource->Play();
}

void AtmosphericItem::SoundPlay(float closeDelay) {
    SoundPlay();
    VolumeType = SoundVolumeDirection::UP;
    smoothEn = true;
    Invoke("StopDelay", closeDelay, &AtmosphericItem::StopDelay);
}

void AtmosphericItem::StopDelay() {
    VolumeType = SoundVolumeDirection::DOWN;
    smoothEn = true;
}

void AtmosphericItem::Update() {
    if (!smoothEn || !ASource) return;
    engine::AudioSource& s = *ASource;
    const float dt = engine::Time::deltaTime();
    if (VolumeType == SoundVolumeDirection::UP) {
        s.SetVolume(engine::Mathf::Lerp(s.volume(), maxVolume, dt));
        // The lerp only nears its goal: within a hair is there.
        if (std::abs(s.volume() - maxVolume) < 1e-3f) {
            s.SetVolume(maxVolume);
            smoothEn = false;
        }
    } else {
        // Each frame covers a dt share of what is left, so from 0.1 the volume drops below kSilent
        // after about 0.7 s. The next fade in starts from that remainder, not from zero.
        s.SetVolume(engine::Mathf::Lerp(s.volume(), 0, dt));
        if (s.volume() < kSilent) {
            s.Pause();
            smoothEn = false;
        }
    }
}

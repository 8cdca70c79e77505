#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Vardo.h"

// One interface sound: an audio source holding its clip, tagged with the effect's name.
class SfxSource : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> AudioSfx;
    Vardo::Sfx SfxName = Vardo::Sfx::BUTTON;

    // Stops the source and starts it again from the beginning.
    void PlaySfx();
};

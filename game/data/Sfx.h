#pragma once
// The interface sound player: Sfx::Instance->PlaySfx(Vardo::Sfx::COIN). An effect that is still
// sounding starts again; different effects overlap.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/SfxSource.h"
#include "game/data/Vardo.h"

class Sfx : public engine::Component {
  public:
    // The scene's player, set when it wakes; null once it is destroyed.
    static inline engine::Ref<Sfx> Instance;

    std::vector<engine::Ref<SfxSource>> SfxSources;

    void Awake() override { Instance = this; }

    // Plays the first source carrying that name; a name no source carries plays nothing.
    void PlaySfx(Vardo::Sfx SfxName);
};

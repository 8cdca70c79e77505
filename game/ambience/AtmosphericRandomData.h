#pragma once
// One entry of the ambient schedule: which sound starts at which second, held how long.
#include "engine/core/Object.h"
#include "game/ambience/AtmosphericItem.h"

struct AtmosphericRandomData {
    int StartTime = 0;
    float Duration = 0;
    engine::Ref<AtmosphericItem> SoundItm;

    void Run() const {
        if (SoundItm) SoundItm->SoundPlay(Duration);
    }
};

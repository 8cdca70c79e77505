/*
 * Finds the sound's source by a linear search and starts it.
 */
#include "game/data/Sfx.h"

void Sfx::PlaySfx(Vardo::Sfx SfxName) {
    for (const auto& source : SfxSources) {
        if (source && source->SfxName == SfxName) {
            source->PlaySfx();
            return;
        }
    }
}

/*
 * Restarts the attached audio source, or does nothing without one.
 */
#include "game/data/SfxSource.h"

void SfxSource::PlaySfx() {
    if (!AudioSfx) return;
    AudioSfx->Stop();
    AudioSfx->Play();
}

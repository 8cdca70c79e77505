/*
 * Sums the light of the flashes on the shared DrawList, which each one joins when enabled and
 * leaves when disabled.
 */
#include "engine/render/SkyFlash.h"

#include "engine/render/DrawList.h"

namespace engine {

void SkyFlash::OnEnable() { DrawList<SkyFlash>::Join(this); }
void SkyFlash::OnDisable() { DrawList<SkyFlash>::Leave(this); }

Color SkyFlash::Total() {
    Color sum(0, 0, 0, 0);
    for (const SkyFlash* f : DrawList<SkyFlash>::members()) {
        // A negative intensity counts as zero.
        const float k = f->intensity > 0 ? f->intensity : 0;
        sum.r += f->color.r * k;
        sum.g += f->color.g * k;
        sum.b += f->color.b * k;
    }
    return sum;
}

}  // namespace engine

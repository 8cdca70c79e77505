/*
 * Puts lights on and off their draw list and keeps the quality settings in one record shared by
 * the whole program, which the setters bring into range before storing.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/render/DrawList.h"

namespace engine {

void Light::OnEnable() { DrawList<Light>::Join(this); }
void Light::OnDisable() { DrawList<Light>::Leave(this); }

namespace {
struct Quality {
    float shadowDistance = 40;
    ShadowQuality shadows = ShadowQuality::All;
    ShadowResolution resolution = ShadowResolution::Medium;
    int vSync = 1;
    int aa = 0;
};
// Built on first use, so it is ready even when another file's static initialiser asks for a
// setting.
Quality& Q() {
    static Quality q;
    return q;
}
}  // namespace

float QualitySettings::shadowDistance() { return Q().shadowDistance; }
void QualitySettings::SetShadowDistance(float d) { Q().shadowDistance = std::max(0.0f, d); }
ShadowQuality QualitySettings::shadows() { return Q().shadows; }
void QualitySettings::SetShadows(ShadowQuality q) { Q().shadows = q; }
ShadowResolution QualitySettings::shadowResolution() { return Q().resolution; }
void QualitySettings::SetShadowResolution(ShadowResolution r) { Q().resolution = r; }
int QualitySettings::vSyncCount() { return Q().vSync; }
// 7 is stored as 4, and -1 as 0.
void QualitySettings::SetVSyncCount(int n) { Q().vSync = std::clamp(n, 0, 4); }
int QualitySettings::antiAliasing() { return Q().aa; }
void QualitySettings::SetAntiAliasing(int samples) { Q().aa = std::max(0, samples); }
// The start values live in Quality's member initialisers, so a field added there is reset too.
void QualitySettings::Reset() { Q() = Quality(); }

}  // namespace engine

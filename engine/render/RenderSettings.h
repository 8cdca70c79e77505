#pragma once
// The look of the world that is not on any one object: ambient light, fog, the sky's colours and
// which light is the sun. Scenes set them when they are built; Reset brings back the defaults.
#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/render/Light.h"

namespace engine {

struct RenderSettings {
    // Ambient light from above, at the horizon and from below (a three-colour gradient).
    static inline Color ambientSkyColor{0.52f, 0.60f, 0.70f, 1};
    static inline Color ambientEquatorColor{0.42f, 0.44f, 0.44f, 1};
    static inline Color ambientGroundColor{0.25f, 0.22f, 0.18f, 1};
    static inline float ambientIntensity = 1;

    // Exponential-squared fog.
    static inline bool fog = false;
    static inline Color fogColor{0.62f, 0.70f, 0.78f, 1};
    static inline float fogDensity = 0.004f;

    // The procedural sky drawn behind cameras that clear to the skybox.
    static inline Color skyTopColor{0.28f, 0.48f, 0.78f, 1};
    static inline Color skyHorizonColor{0.72f, 0.80f, 0.88f, 1};
    static inline Color skyGroundColor{0.36f, 0.34f, 0.30f, 1};
    static inline float sunSize = 0.04f;  // angular radius of the sun disc, radians
    // How much of the sky the clouds cover, 0 (clear) .. 1 (overcast).
    static inline float cloudCover = 0.45f;

    // The sun; when null the brightest enabled directional light is used.
    static inline Ref<Light> sun;

    static void Reset() {
        ambientSkyColor = {0.52f, 0.60f, 0.70f, 1};
        ambientEquatorColor = {0.42f, 0.44f, 0.44f, 1};
        ambientGroundColor = {0.25f, 0.22f, 0.18f, 1};
        ambientIntensity = 1;
        fog = false;
        fogColor = {0.62f, 0.70f, 0.78f, 1};
        fogDensity = 0.004f;
        skyTopColor = {0.28f, 0.48f, 0.78f, 1};
        skyHorizonColor = {0.72f, 0.80f, 0.88f, 1};
        skyGroundColor = {0.36f, 0.34f, 0.30f, 1};
        sunSize = 0.04f;
        cloudCover = 0.45f;
        sun = nullptr;
    }
};

}  // namespace engine

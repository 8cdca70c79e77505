#pragma once
// A flash that lights the whole sky: while it is enabled and active its colour times its intensity is
// added to the sky's colours and to the ambient light (lightning). Several add up.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

class SkyFlash : public Component {
public:
    Color color{0.75f, 0.8f, 1, 1};
    float intensity = 1;

    // On its DrawList while enabled and active.
    void OnEnable() override;
    void OnDisable() override;

    // What the flashes that are on add now (black when none is).
    static Color Total();
};

}  // namespace engine

#pragma once
// A car's fuel tank. Burning, refilling and the empty tank come with the fuel system; the player car
// pauses the burn while it is frozen.
#include "engine/core/Component.h"

class FuelSystem : public engine::Component {
  public:
    // Burn suspended.
    bool pause = false;
};

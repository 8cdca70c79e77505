#pragma once
// A car's engine and gearing profile classes (0-based power and torque classes of five). Applying the
// profiles' curves to the engine comes with the gear range and clutch help; the garage reads the
// classes to show them.
#include <cstdint>

#include "engine/core/Component.h"

class PhysicsProfile : public engine::Component {
  public:
    static constexpr int kClasses = 5;
    int32_t ProfileIndex = 0;
    int32_t GraphsIndex = 0;
};

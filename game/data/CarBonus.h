#pragma once
#include <cstdint>

#include "engine/core/Component.h"

// Extra coins added to every event reward won with this car. Set on each car template.
class CarBonus : public engine::Component {
  public:
    int32_t Bonus = 0;
};

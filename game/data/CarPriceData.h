#pragma once
#include <cstdint>

#include "engine/core/Component.h"

// The car's purchase price in coins. Set on each car template.
class CarPriceData : public engine::Component {
  public:
    int32_t CarPrice = 0;
};

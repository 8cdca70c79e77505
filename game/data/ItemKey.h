#pragma once
#include <string>

#include "engine/core/Component.h"

// The car key: the per-car suffix of the save keys and the car's identity. Set on each car template.
class ItemKey : public engine::Component {
  public:
    std::string Key;
};

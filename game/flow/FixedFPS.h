#pragma once
// The frame-rate limit of the settings ("VSYNC": 0 = no vertical sync and a target of FPS, 1 = vertical
// sync on every second refresh).
#include <cstdint>

#include "engine/core/Component.h"

class FixedFPS : public engine::Component {
  public:
    int32_t FPS = 60;
    void Start() override;
};

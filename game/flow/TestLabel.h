#pragma once
// Shows the physics step length (seconds) on the label of its object.
#include "engine/core/Component.h"

class TestLabel : public engine::Component {
  public:
    void Update() override;
};

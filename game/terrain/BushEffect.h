#pragma once
// A bush's leaves: when a car brushes the bush's trigger, new leaves burst at full size and shrink by
// one unit a second.
#include "engine/core/Component.h"

class BushEffect : public engine::Component {
  public:
    float startSize = 1;
    float startsize = 0;

    void OnTriggerEnter(engine::Collider& other) override;
    void Update() override;
};

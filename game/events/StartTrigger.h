#pragma once
// The time start gate of an event: the car passing it starts the clock (which arms the checkpoints)
// and, except in rock climbing, arms the finish. Once per run; a restart or exit makes it ready again.
#include "engine/core/Component.h"

class StartTrigger : public engine::Component {
  public:
    // The gate may start the clock.
    bool start = false;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

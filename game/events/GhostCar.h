#pragma once
// A ghost: a see-through car that drives the poses of an earlier run of the event, one a fixed step from
// the moment the event clock starts (passing the time start gate), as the run it came from did. It has
// no collider and no body, so the player's car drives through it. Until the clock runs it stands at
// its first pose; after its last one it waits at the finish.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

class GhostCar : public engine::Component {
  public:
    struct Pose {
        engine::Vector3 position;
        engine::Quaternion rotation;
    };
    std::vector<Pose> poses;

    void FixedUpdate() override;

    // Poses driven so far (0 until the clock starts).
    std::size_t step() const { return step_; }

  private:
    bool started_ = false;
    std::size_t step_ = 0;
};

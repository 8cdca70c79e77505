#pragma once
// A mud clump lying in the world. A tyre that drives over it picks it up (it turns with the wheel, its
// collider off) and flings it off once the wheel spins forward faster than 250 rpm.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Collider;
class WheelController;
}  // namespace engine

class MudParticle : public engine::Component {
  public:
    static constexpr float kFlingRpm = 250;

    engine::Ref<engine::Collider> meshCollider;
    engine::Ref<engine::WheelController> wheel;
    bool en = false;

    void OnPin(engine::WheelController* _wheel);
    void Update() override;
};

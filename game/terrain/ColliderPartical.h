#pragma once
// A car part's splash: when the part's trigger enters or leaves water, the splash emits particles in
// proportion to the car's speed.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleSystem;
class VehicleController;
}  // namespace engine

class ColliderPartical : public engine::Component {
  public:
    engine::Ref<engine::VehicleController> vc;
    engine::Ref<engine::ParticleSystem> waterpartical;
    int particalEmit = 10;

    void OnEnable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void ParticalEmit(int amount);

  private:
    void Splash(engine::Collider& other);
};

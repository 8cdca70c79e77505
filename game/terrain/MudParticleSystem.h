#pragma once
// On the car: while the engine runs, a grounded wheel that stands on a mud clump picks it up.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class VehicleController;
}

class MudParticleSystem : public engine::Component {
  public:
    engine::Ref<engine::VehicleController> vc;
    bool en = false;

    void Update() override;
};

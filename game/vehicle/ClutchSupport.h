#pragma once
// Launch help on each car: while the car creeps, the automatic clutch waits for high revs before it
// closes and the gearbox holds its gear, so the car pulls away on the engine's strength in mud; once
// the car moves it gets the package's own clutch and shift speeds back.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
class VehicleController;
}  // namespace engine

class ClutchSupport : public engine::Component {
  public:
    engine::Ref<engine::Rigidbody> rigi;
    engine::Ref<engine::VehicleController> vc;
    float maxRpm = 0, minRpm = 0;
    float targetRpm = 0;  // the clutch-engagement speed as built
    bool en = false;
    float gearUpTargetRpm = 0;  // the up-shift speed as built

    void Start() override;
    void Update() override;
};

#pragma once
// The car's front and rear tyre pressures handed to the tyre package. Other components write the two
// live values (the builder from the stored tuning, the garage's tuning page); each change reaches the
// tyres in the next frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
class TyreVehicle;
class WheelMeshConnection;
}  // namespace engine

class PressureSystem : public engine::Component {
  public:
    // 0 (aired down) .. 1 (hard); 0.5 is the tyre's nominal pressure.
    float FrontPressure = 0.5f;
    float RearPressure = 0.5f;
    engine::Ref<engine::Rigidbody> vehiclesRigidbody;
    float tempFront = 0, tempRear = 0;
    engine::Ref<engine::TyreVehicle> vehicle;
    std::vector<engine::WheelMeshConnection*> FrontWheels, RearWheels;

    void Start() override;
    void Update() override;

  private:
    void SetFront();
    void SetRear();
};

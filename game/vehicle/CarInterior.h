#pragma once
// The cab's moving parts: the steering wheel turns with the car's steering, and the speedometer and
// rev-counter needles follow the driving readout. A needle turns from its first angle by the span
// between its angles times the reading (speed over MaxSpeed, the RPM bar's fill), beyond full scale
// too. A garage car's wheel and gauges stay still.
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class VehicleController;
}  // namespace engine

class CarInterior : public engine::Component {
  public:
    engine::Ref<engine::GameObject> wheelConroller;
    // Degrees the wheel turns at full steering.
    float MaxAngle = 90;
    // km/h at full needle.
    float MaxSpeed = 160;
    engine::Ref<engine::GameObject> speedMeter;
    engine::Ref<engine::GameObject> rpmMeter;
    float speedFirstAngle = 0, speedLastAngle = 270;
    float rpmFirstAngle = 0, rpmLastAngle = 270;
    bool speedMeterActive = false;
    bool rpmMeterActive = false;
    bool isGarage = true;

    static float NeedleAngle(float firstAngle, float lastAngle, float reading) {
        return std::abs(lastAngle - firstAngle) * reading + firstAngle;
    }

    void OnEnable() override;
    void Update() override;

  private:
    engine::Ref<engine::VehicleController> vc_;
};

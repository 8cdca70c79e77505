#pragma once
// The per-car end of the driving controls. Every physics step it copies the input facade's steering,
// gas, brake and hand brake into the car's vehicle input, sets the brake strength, follows the range
// selector (the transfer case's low range and the low-range throttle limiter) and feeds the driving
// readout. On a desktop the keyboard (or a game
// controller) drives through the axes "Horizontal" and "Vertical" instead of the touch controls, and
// the T key asks for the trailer to be coupled or released.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class VehicleController;
}

class CustomInput : public engine::Component {
  public:
    static constexpr float kLowRangeLimitKmh = 25;
    static constexpr float kLowRangeThrottle = 0.35f;
    static constexpr float kHandBrakeTorque = 30000;
    static constexpr float kDrivingBrakeTorque = 15000;
    static constexpr float kHandBrakeCoefficient = 1.0f;
    static constexpr float kDrivingBrakeCoefficient = 0.25f;

    // A display car in the garage: no input, no engine start, no HUD.
    bool isGarage = false;
    engine::Ref<engine::VehicleController> vehicleController;
    // Hand brake forced on by game logic.
    bool ExternalHandBrake = false;

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // Sets the trailer attach/detach request flag of the car's vehicle input.
    void TrailerAtachment(bool attach);

  private:
    void StartEngine();
    // The range selector of the map is in low range.
    static bool LowRange();
    // The throttle (or, on a desktop, any vertical input) after the low-range limiter.
    float LimitLowRange(float vertical) const;
    bool TrailerKeyDown();

    // The T key is a per-frame event; a frame may run no physics step or several.
    bool trailerKeyPending_ = false;
    std::int64_t trailerKeyFrame_ = -1;
};

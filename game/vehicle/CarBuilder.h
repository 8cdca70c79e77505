#pragma once
// The car's tuning applied to its physics and looks: wheel size (radius, tyre width and the wheel
// meshes), wheel track, wheel base, suspension travel and stiffness, and the tyre pressures. Every
// tuning value is a 0..1 slider value that the car's ranges map linearly: min + v x (max - min).
//
// The builder reads the car's stored tuning on its first frame and then watches the live values every
// frame, so the garage's tuning page sees the car change as a slider moves; it stores them only when
// asked (SaveTuningData, when the page closes).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Data.h"
#include "game/data/Vardo.h"

namespace engine {
class Rigidbody;
class TyreBehaviour;
class TyreVehicle;
class WheelController;
class WheelMeshConnection;
}  // namespace engine

// Wheel size: the radius and the tyre width of the wheel controllers, the tyre package's tyres and the
// wheel meshes, all from one multiplier each on the values the car was built with.
struct WheelResizer {
    engine::Ref<engine::TyreBehaviour> FrontLeft_Tyre, FrontRight_Tyre, RearLeft_Tyre, RearRight_Tyre;
    engine::Ref<engine::WheelController> FrontLeft, FrontRight, RearLeft, RearRight;
    float scaleRange = 0;
    float minScaleRange = 1, maxScaleRange = 1;
    float scaleRangeValue = 1;
    // Always made equal to scaleRange: the tyre width follows the wheel size.
    float wheelWidth = 0;
    float minWheelWidth = 1, maxWheelWidth = 1;
    float wheelWidthValue = 1;
    float tempWheelWidth = 0, tempScale = 0;
    float startRadius = 0;
    float startRadiusMesh = 1, startWidthMesh = 1;
    float wheelCollWidth = 0;
    float tyreRadius = 0, tyreRayLength = 0;
    engine::Ref<engine::TyreVehicle> vehicle;
    std::vector<engine::WheelMeshConnection*> FrontWheels, RearWheels;
    float defaultRayLength = 1, defaultRadius = 1;

    // Takes the front-left wheel's built sizes as the start values and applies the current size.
    void Init(engine::Rigidbody& body);
    // Every frame: re-applies the size when it changed.
    void UpdateScale();
    void Resize();

  private:
    std::vector<engine::WheelController*> Wheels() const;
    std::vector<engine::TyreBehaviour*> Tyres() const;
};

// Suspension: travel and stiffness as multipliers on the front-left spring the car was built with.
struct SpringSetting {
    engine::Ref<engine::WheelController> FrontLeft, FrontRight, RearLeft, RearRight;
    float springLong = 0;
    float minSpringLong = 1, maxSpringLong = 1;
    float springLongValue = 1;
    float springForce = 0;
    float minSpringForce = 1, maxSpringForce = 1;
    float springForceValue = 1;
    float tempSpringForce = 0;
    float orginForce = 0;
    float tempSpringSize = 0;
    float orginSize = 0;

    void Init();
    void UpdateScale();
    void ResizeSpring();
    void ResizeSpringForce();

  private:
    std::vector<engine::WheelController*> Wheels() const;
};

class CarBuilder : public engine::Component {
  public:
    Vardo::CarBuilder_Wheels CarWheels;
    float widthDistance = 0;
    float maxWidthDistance = 0, minWidthDistance = 0;
    float widthDistanceValue = 0;
    float tempWidthDistance = 0;
    // Set by the car, never stored.
    float longDistance = 0;
    float maxLongDistance = 0, minLongDistance = 0;
    float longDistanceValue = 0;
    float tempLongDistance = 0;
    WheelResizer wheelResizer;
    SpringSetting springSetting;
    Data::TuningData TuningData;

    void Start() override;
    void Update() override;

    // Stores the live values as the car's tuning record.
    void SaveTuningData();
    // Recomputes and applies the track and wheel-base offsets.
    void DistanceUpdate();

  private:
    std::string CarKey() const;
    bool ready_ = false;
};

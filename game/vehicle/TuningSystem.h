#pragma once
// The garage's tuning page: six sliders bound to the displayed car's live tuning values (wheel size,
// track, suspension travel and stiffness) and tyre pressures. A slider's change goes straight into the
// car; nothing is stored until the page closes and the builder saves.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
class CarBuilder;
class PressureSystem;
class TuningSlider;

class TuningSystem : public engine::Component {
  public:
    engine::Ref<TuningSlider> SLD_Wsize;
    engine::Ref<TuningSlider> SLD_Woffset;
    engine::Ref<TuningSlider> SLD_Slength;
    engine::Ref<TuningSlider> SLD_Sforce;
    engine::Ref<TuningSlider> Tyre_FrontPressure;
    engine::Ref<TuningSlider> Tyre_RearPressure;
    engine::Ref<engine::GameObject> SelectedCar;
    engine::Ref<CarBuilder> carBuilder;
    engine::Ref<PressureSystem> pressureSystem;

    void OnEnable() override;

    void UpdateWheelSize();
    void UpdateWheelOffset();
    void UpdateSpringLong();
    void UpdateSpringForce();
    void UpdateFrontPressure();
    void UpdateRearPressure();
    // The store's tuning defaults into the six sliders (and so into the car).
    void SetDefaults();
};

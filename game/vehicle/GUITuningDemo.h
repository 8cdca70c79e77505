#pragma once
// A test panel: five plain sliders bound to one car's builder. On its first frame the sliders take the
// builder's live values; from then on the builder follows the sliders every frame. The tyre-width
// slider has no lasting effect, since the builder makes the width follow the size.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
class CarBuilder;
class TuningSlider;

class GUITuningDemo : public engine::Component {
  public:
    engine::Ref<TuningSlider> WheelSize;
    engine::Ref<TuningSlider> WheelWidth;
    engine::Ref<TuningSlider> WheelOffset;
    engine::Ref<TuningSlider> SpringLong;
    engine::Ref<TuningSlider> SpringForce;
    engine::Ref<engine::GameObject> vc;
    engine::Ref<CarBuilder> CB;

    void Awake() override;
    void Start() override;
    void Update() override;
};

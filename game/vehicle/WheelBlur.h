#pragma once
// A wheel's motion-blur mesh. It is kept hidden: when it wakes it turns off its renderer and the
// renderer's light and reflection probes.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class WheelController;
}

class WheelBlur : public engine::Component {
  public:
    engine::Ref<engine::WheelController> WC;
    float MaxBlur = 5.5f;
    float RpmMultiplier = 0.035f;

    void Awake() override;
};

#pragma once
// The driver's other targets in the cab: where the elbows and knees point, where the feet rest, the
// gear lever's knob, and the seat the figure is placed on.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class DiverNode : public engine::Component {
  public:
    engine::Ref<engine::Transform> lElbow;
    engine::Ref<engine::Transform> lKnee;
    engine::Ref<engine::Transform> rElbow;
    engine::Ref<engine::Transform> rKnee;
    engine::Ref<engine::Transform> rFoot;
    engine::Ref<engine::Transform> lFoot;
    engine::Ref<engine::Transform> gearTarget;
    engine::Ref<engine::Transform> playerSpwanPoint;
};

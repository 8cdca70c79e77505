#pragma once
// Where the driver's hands and eyes go on the cab's steering wheel: the left hand's grip on the rim,
// the right hand's rest on the rim, the moving target the right hand follows, and the look target.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class WheelIk : public engine::Component {
  public:
    engine::Ref<engine::Transform> lHand;
    engine::Ref<engine::Transform> rHandTarget;
    engine::Ref<engine::Transform> rHand;
    engine::Ref<engine::Transform> lookTarget;
};

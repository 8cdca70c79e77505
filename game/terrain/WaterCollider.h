#pragma once
// The water probe: a small trigger tagged "WaterCollider" that rides at the car's bow, or at its tail
// while the car reverses, and tells water surfaces (and fuel stations) that the car is there.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
class GUICarHUD;

// The car's bow and tail points.
class ColliderPoints : public engine::Component {
  public:
    engine::Ref<engine::Transform> Forward;
    engine::Ref<engine::Transform> Reverse;
};

class WaterCollider : public engine::Component {
  public:
    engine::Ref<ColliderPoints> Target;
    engine::Ref<GUICarHUD> gUICarHUD;

    // Without a HUD the probe stays where it is.
    void FixedUpdate() override;
};

// A marker without behaviour.
class WaterCollider_V3 : public engine::Component {};

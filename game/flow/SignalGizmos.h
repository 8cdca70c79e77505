#pragma once
// A world sign that bobs up and down without end and turns about its vertical axis to face the camera.
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Tweens.h"

class SignalGizmos : public engine::Component {
  public:
    engine::Ref<engine::Transform> target;
    float duration = 1;
    float distance = 0.5f;
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Ref<engine::TweenPosition> tween;

    void Awake() override;
    void Update() override;
};

#pragma once
// On the driver figure, next to its animator: in the animator's IK pass it puts the hands, feet,
// elbows, knees and gaze on the targets of the car it sits in.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class CarDriverIkManager;

class CarDriverIk : public engine::Component, public engine::AnimatorIKReceiver {
  public:
    engine::Ref<CarDriverIkManager> ikProperty;
    engine::Ref<engine::Animator> animator;

    void OnEnable() override;
    void OnAnimatorIK(int layerIndex) override;
};

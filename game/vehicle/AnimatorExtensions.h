#pragma once
// The two IK calls the driver figure makes each pass: a goal takes a target's position and rotation,
// a hint its position.
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"

struct AnimatorExtensions {
    static void _SetIKGoal(engine::Animator& animator, engine::AvatarIKGoal goal, const engine::Transform* target,
                           float weight) {
        if (!target) return;
        animator.SetIKPositionWeight(goal, weight);
        animator.SetIKRotationWeight(goal, weight);
        animator.SetIKPosition(goal, target->position());
        animator.SetIKRotation(goal, target->rotation());
    }
    static void _SetIKHink(engine::Animator& animator, engine::AvatarIKHint hint, const engine::Transform* target,
                           float weight) {
        if (!target) return;
        animator.SetIKHintPositionWeight(hint, weight);
        animator.SetIKHintPosition(hint, target->position());
    }
};

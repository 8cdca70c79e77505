/*
 * Copies the car's target transforms into the animator on each IK pass. Hands and gaze come from
 * the manager's wheelIk, feet, knees and elbows from its diverNode, and either half is skipped
 * when its source is missing. Targets are read afresh each time, so the hand and elbow moves the
 * manager makes in its Update reach the figure.
 */
#include "game/vehicle/CarDriverIk.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/vehicle/AnimatorExtensions.h"
#include "game/vehicle/CarDriverIkManager.h"
#include "game/vehicle/DiverNode.h"
#include "game/vehicle/WheelIk.h"

using namespace engine;

void CarDriverIk::OnEnable() {
    animator = GetComponent<Animator>();
    // The car it sits in; a figure on its own takes the scene's.
    ikProperty = GetComponentInParent<CarDriverIkManager>();
    if (!ikProperty) ikProperty = Engine::Current().FindObjectOfType<CarDriverIkManager>();
}

void CarDriverIk::OnAnimatorIK(int) {
    CarDriverIkManager* m = ikProperty.get();
    Animator* a = animator.get();
    if (!m || !a) return;
    if (WheelIk* w = m->wheelIk.get()) {
        // A missing target makes the helper return before it touches the weights, so that goal
        // keeps its earlier settings.
        AnimatorExtensions::_SetIKGoal(*a, AvatarIKGoal::RightHand, w->rHand.get(), 1);
        AnimatorExtensions::_SetIKGoal(*a, AvatarIKGoal::LeftHand, w->lHand.get(), 1);
        if (w->lookTarget) {
            // Gaze strength comes from the manager's fields, while the limbs use full weight.
            a->SetLookAtWeight(m->weight, m->bodyWeight, m->headWeight, m->eyesWeight, m->clampWeight);
            a->SetLookAtPosition(w->lookTarget->position());
        }
    }
    if (DiverNode* n = m->diverNode.get()) {
        AnimatorExtensions::_SetIKGoal(*a, AvatarIKGoal::RightFoot, n->rFoot.get(), 1);
        AnimatorExtensions::_SetIKGoal(*a, AvatarIKGoal::LeftFoot, n->lFoot.get(), 1);
        AnimatorExtensions::_SetIKHink(*a, AvatarIKHint::RightKnee, n->rKnee.get(), 1);
        AnimatorExtensions::_SetIKHink(*a, AvatarIKHint::LeftKnee, n->lKnee.get(), 1);
        AnimatorExtensions::_SetIKHink(*a, AvatarIKHint::RightElbow, n->rElbow.get(), 1);
        AnimatorExtensions::_SetIKHink(*a, AvatarIKHint::LeftElbow, n->lElbow.get(), 1);
    }
}

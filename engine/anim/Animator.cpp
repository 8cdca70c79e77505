/*
 * Poses a jointed figure each frame by turning its bones from a stored rest pose towards look-at
 * and limb goals. LateUpdate runs the pass: bones go back to rest, receivers fill the goals, hints
 * and look-at through the setters, Solve turns the bones, and the weights are cleared for the next
 * frame. Solve turns the upper body before the limbs, because a later turn of the body would carry
 * the hands off their goals. The whole pass depends on the rest pose, taken in Awake and again
 * after SetBone.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// A unit vector across `dir`.
Vector3 Across(const Vector3& dir) {
    // When `dir` points straight up or down the first cross product vanishes, so the right axis
    // takes its place.
    Vector3 c = Vector3::Cross(dir, Vector3::up());
    if (c.sqrMagnitude() < 1e-6f) c = Vector3::Cross(dir, Vector3::right());
    return c.normalized();
}

// Turns a bone about its own position so that the world direction `from` goes to `to`.
void Turn(Transform* bone, const Vector3& from, const Vector3& to) {
    // A direction of no length defines no turn, so the bone stays as it is.
    if (from.sqrMagnitude() < 1e-12f || to.sqrMagnitude() < 1e-12f) return;
    // The turn is in world space and so multiplies from the left; the bone's present rotation is
    // carried along with it.
    bone->SetRotation(Quaternion::FromToRotation(from, to) * bone->rotation());
}

}  // namespace

void SolveTwoBone(Transform* upper, Transform* lower, Transform* end, const Vector3& target, const Vector3* hint,
                  float weight) {
    if (!upper || !lower || !end || weight <= 0) return;
    weight = std::min(weight, 1.0f);
    const Vector3 a = upper->position(), b = lower->position(), c = end->position();
    const float l1 = (b - a).magnitude(), l2 = (c - b).magnitude();
    if (l1 < 1e-5f || l2 < 1e-5f) return;
    // The weight moves the goal, not the joint angles: at 0.5 the limb reaches fully for the point
    // halfway between where its end is now and the target.
    const Vector3 goal = Vector3::LerpUnclamped(c, target, weight);
    const Vector3 toGoal = goal - a;
    const float d = toGoal.magnitude();
    if (d < 1e-5f) return;
    const Vector3 dir = toGoal / d;
    // Within reach: neither past the straight limb nor closer than the folded one.
    const float reach = std::clamp(d, std::abs(l1 - l2) + 1e-4f, l1 + l2 - 1e-4f);

    // The part of `v` at right angles to the line from root to goal; only that part says which way
    // to bend.
    auto across = [&](const Vector3& v) { return v - dir * Vector3::Dot(v, dir); };
    Vector3 bend = hint ? across(*hint - a) : Vector3::zero();
    // A missing hint, or one lying on the line to the goal, falls back to the side the joint is on
    // now. A straight limb along that line has no side either, so any perpendicular will do.
    if (bend.sqrMagnitude() < 1e-8f) bend = across(b - a);
    bend = bend.sqrMagnitude() < 1e-8f ? Across(dir) : bend.normalized();

    // Law of cosines: how far along the line the middle joint lies, then how far out from it.
    // Bones of 3 and 4 with a reach of 5 give (9 - 16 + 25) / 10 = 1.8 along and 2.4 out. The max
    // with 0 keeps rounding on a nearly straight limb from taking the root of a negative number.
    const float along = (l1 * l1 - l2 * l2 + reach * reach) / (2 * reach);
    const float out = std::sqrt(std::max(0.0f, l1 * l1 - along * along));
    const Vector3 joint = a + dir * along + bend * out;
    Turn(upper, b - a, joint - a);
    // Read again, because turning the upper bone has moved the lower joint and the end. The lower
    // bone then aims at the real goal, so an overstretched limb still points towards it.
    const Vector3 mid = lower->position();
    Turn(lower, end->position() - mid, goal - mid);
}

void Animator::SetBone(HumanBodyBones bone, Transform* t) {
    if (bone == HumanBodyBones::LastBone) return;
    bones_[std::size_t(bone)] = t;
    // The rest pose of all bones is taken anew at the next LateUpdate, so the figure should be
    // standing at rest then.
    restTaken_ = false;
}

void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& position) { goals_[std::size_t(goal)].position = position; }
void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) { goals_[std::size_t(goal)].rotation = rotation; }
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    goals_[std::size_t(goal)].positionWeight = Mathf::Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[std::size_t(goal)].rotationWeight = Mathf::Clamp01(weight);
}
void Animator::SetIKHintPosition(AvatarIKHint hint, const Vector3& position) { hints_[std::size_t(hint)].position = position; }
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
    hints_[std::size_t(hint)].weight = Mathf::Clamp01(weight);
}
void Animator::SetLookAtPosition(const Vector3& position) { lookAt_ = position; }
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
    lookWeight_ = Mathf::Clamp01(weight);
    lookBody_ = Mathf::Clamp01(bodyWeight);
    lookHead_ = Mathf::Clamp01(headWeight);
    lookEyes_ = Mathf::Clamp01(eyesWeight);
    lookClamp_ = Mathf::Clamp01(clampWeight);
}

void Animator::Awake() { TakeRestPose(); }

void Animator::TakeRestPose() {
    const Vector3 ahead = transform()->forward();
    for (int i = 0; i < kBones; ++i) {
        if (Transform* t = bones_[std::size_t(i)].get()) {
            rest_[std::size_t(i)] = t->localRotation();
            // The figure's forward direction expressed in the bone's own axes. Look multiplies it
            // by the bone's current rotation to find where the bone faces, however the bone's axes
            // happen to be oriented.
            facing_[std::size_t(i)] = Quaternion::Inverse(t->rotation()) * ahead;
        }
    }
    restTaken_ = true;
}

void Animator::LateUpdate() {
    if (!restTaken_) TakeRestPose();
    // Solving turns bones from where they stand, so without this reset the turns would pile up
    // from frame to frame. Receivers also see the rest pose when they read bone positions.
    for (int i = 0; i < kBones; ++i)
        if (Transform* t = bones_[std::size_t(i)].get()) t->SetLocalRotation(rest_[std::size_t(i)]);
    for (Component* c : gameObject()->GetComponents<Component>())
        if (auto* receiver = dynamic_cast<AnimatorIKReceiver*>(c); receiver && c->isActiveAndEnabled())
            receiver->OnAnimatorIK(0);
    Solve();
    // With the weights at 0, a limb whose receiver stops setting goals is back at rest on the next
    // frame. The look-at point and shares keep their values but do nothing while the look weight
    // is 0.
    goals_ = {};
    hints_ = {};
    lookWeight_ = 0;
}

void Animator::Look(HumanBodyBones b, float share, float maxAngle) {
    Transform* t = bones_[std::size_t(b)].get();
    if (!t || share <= 0) return;
    const Vector3 facing = t->rotation() * facing_[std::size_t(b)];
    Vector3 want = (lookAt_ - t->position()).normalized();
    // A look-at point on the bone itself gives no direction; 0.5 merely tells a unit vector from a
    // zero one.
    if (want.sqrMagnitude() < 0.5f) return;
    const float angle = Vector3::Angle(facing, want);
    // The target is first pulled back to the limit, then the share is applied. With a limit of 90
    // degrees, a point 120 degrees away becomes one at 90, and a share of 0.5 turns the bone 45.
    if (angle > maxAngle) want = angle > 0 ? Vector3::Slerp(facing, want, maxAngle / angle) : facing;
    Turn(t, facing, Vector3::Slerp(facing, want, std::min(share, 1.0f)));
}

void Animator::Solve() {
    if (lookWeight_ > 0) {
        const float maxAngle = 180 * (1 - lookClamp_);
        // The spine and the chest share the body's turn; the head then turns the rest of the way.
        Look(HumanBodyBones::Spine, lookWeight_ * lookBody_ * 0.5f, maxAngle);
        // Measured after the spine has turned: with full weights and a point 80 degrees aside, the
        // spine turns about 40, and a chest carried by it about 20 of the remaining 40.
        Look(HumanBodyBones::Chest, lookWeight_ * lookBody_ * 0.5f, maxAngle);
        // The larger share counts, not the sum, so head and eyes together never ask for more than
        // the full turn.
        Look(HumanBodyBones::Head, lookWeight_ * std::max(lookHead_, lookEyes_), maxAngle);
    }
    Reach(AvatarIKGoal::LeftHand, HumanBodyBones::LeftUpperArm, HumanBodyBones::LeftLowerArm, HumanBodyBones::LeftHand,
          AvatarIKHint::LeftElbow);
    Reach(AvatarIKGoal::RightHand, HumanBodyBones::RightUpperArm, HumanBodyBones::RightLowerArm,
          HumanBodyBones::RightHand, AvatarIKHint::RightElbow);
    Reach(AvatarIKGoal::LeftFoot, HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot,
          AvatarIKHint::LeftKnee);
    Reach(AvatarIKGoal::RightFoot, HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg,
          HumanBodyBones::RightFoot, AvatarIKHint::RightKnee);
}

void Animator::Reach(AvatarIKGoal goal, HumanBodyBones upper, HumanBodyBones lower, HumanBodyBones end,
                     AvatarIKHint hint) {
    const Goal& g = goals_[std::size_t(goal)];
    Transform* u = bones_[std::size_t(upper)].get();
    Transform* l = bones_[std::size_t(lower)].get();
    Transform* e = bones_[std::size_t(end)].get();
    // A limb with a bone missing is left at rest, its end rotation included.
    if (!u || !l || !e) return;
    const Hint& h = hints_[std::size_t(hint)];
    Vector3 bendTo;
    // The hint's weight slides the bend point from the joint's present place to the hint.
    if (h.weight > 0) bendTo = Vector3::LerpUnclamped(l->position(), h.position, h.weight);
    SolveTwoBone(u, l, e, g.position, h.weight > 0 ? &bendTo : nullptr, g.positionWeight);
    // Comes after the reach, which swings the end bone along with the limb. It applies even when
    // the position weight is 0.
    if (g.rotationWeight > 0) e->SetRotation(Quaternion::Slerp(e->rotation(), g.rotation, g.rotationWeight));
}

}  // namespace engine

#pragma once
// A jointed human figure's animator: the bones of the figure (transforms its builder names), a pose
// at rest taken when the animator wakes, and an inverse-kinematics pass after every Update. Each frame
// the pass puts the bones back at rest, asks the IK receivers on the animator's object
// (AnimatorIKReceiver::OnAnimatorIK) for the goals, hints and look-at of the frame, and solves them:
// the upper body leans and the head turns towards the look-at point, then each limb reaches for its
// goal with two bones (upper and lower arm, upper and lower leg), bending its middle joint towards its
// hint, and the hand or foot takes the goal's rotation. Goals and hints are forgotten after the pass,
// so a receiver sets them every frame.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class Transform;

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint { LeftKnee, RightKnee, LeftElbow, RightElbow };

enum class HumanBodyBones {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    LastBone
};

// A component on the animator's object that sets the frame's IK.
class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

// Turns `upper` and `lower` so that `end` comes to `target`, or as near as the limb's length allows
// (straight towards it when out of reach). The middle joint bends in the plane of the limb's root, the
// target and `hint`; without a usable hint it keeps the side it bent to before. The bones keep their
// lengths. Weight 0 leaves the limb as it is, 1 reaches fully.
void SolveTwoBone(Transform* upper, Transform* lower, Transform* end, const Vector3& target, const Vector3* hint,
                  float weight);

class Animator : public Component {
public:
    static constexpr int kBones = int(HumanBodyBones::LastBone);

    // Names a bone of the figure; the rest pose is the bones' local rotations when the animator wakes.
    void SetBone(HumanBodyBones bone, Transform* t);
    Transform* GetBoneTransform(HumanBodyBones bone) const { return bones_[std::size_t(bone)].get(); }

    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const { return goals_[std::size_t(goal)].position; }
    void SetIKHintPosition(AvatarIKHint hint, const Vector3& position);
    void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
    void SetLookAtPosition(const Vector3& position);
    // How much the look-at turns the whole (weight), of it the upper body, the head and the eyes, and
    // how far it may turn: clamp 0 lets it turn freely, 0.5 up to 90 degrees from rest, 1 not at all.
    // The figure has no eyes of its own: the eyes' share turns the head.
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                         float clampWeight = 0.5f);

    void Awake() override;
    void LateUpdate() override;

private:
    struct Goal {
        Vector3 position;
        Quaternion rotation = Quaternion::identity();
        float positionWeight = 0, rotationWeight = 0;
    };
    struct Hint {
        Vector3 position;
        float weight = 0;
    };
    void TakeRestPose();
    void Solve();
    void Look(HumanBodyBones bone, float share, float maxAngle);
    void Reach(AvatarIKGoal goal, HumanBodyBones upper, HumanBodyBones lower, HumanBodyBones end, AvatarIKHint hint);

    std::array<Ref<Transform>, kBones> bones_{};
    std::array<Vector3, kBones> facing_{};  // each bone's own axis that points where the figure faces at rest
    std::array<Quaternion, kBones> rest_{};
    bool restTaken_ = false;
    std::array<Goal, 4> goals_{};
    std::array<Hint, 4> hints_{};
    Vector3 lookAt_;
    float lookWeight_ = 0, lookBody_ = 0, lookHead_ = 1, lookEyes_ = 0, lookClamp_ = 0.5f;
};

}  // namespace engine

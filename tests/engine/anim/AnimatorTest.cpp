// Two-bone IK and the animator's pass: limbs reach their goals with their lengths kept, bend towards
// their hints, stretch straight at targets out of reach, and return to rest once no goal is set; the
// look-at turns the head no further than its clamp allows.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The joints run from root to tip, each the parent of the next, so turning one carries those below
// it.
struct Limb {
    Transform *upper, *lower, *end;
};

// An arm hanging from the origin: 0.3 to the elbow, 0.3 more to the hand.
Limb Arm(Transform* parent = nullptr) {
    // The local position is set after parenting, so it is an offset from the parent joint. Set
    // earlier, it would be placed before the joint belongs to the chain.
    auto make = [](const char* name, Transform* p, const Vector3& at) {
        GameObject* g = GameObject::Create(name);
        if (p) g->transform()->SetParent(p, false);
        g->transform()->SetLocalPosition(at);
        return g->transform();
    };
    // At rest the limb is straight: the hand lies 0.6 below the upper joint, which is also the
    // furthest it can reach.
    Transform* u = make("Upper", parent, Vector3::zero());
    Transform* l = make("Lower", u, {0, -0.3f, 0});
    Transform* e = make("Hand", l, {0, -0.3f, 0});
    return {u, l, e};
}

class TwoBoneTest : public testsupport::EngineTest {};

TEST_F(TwoBoneTest, ReachesTargetsWithinReachKeepingTheBonesLengths) {
    // The distances from the shoulder are about 0.41, 0.59, 0.17 and 0.50, all under the 0.6
    // reach, so an almost straight limb and a tightly folded one are both covered.
    const Vector3 targets[] = {{0.2f, -0.3f, 0.2f}, {0, 0, 0.59f}, {-0.1f, 0.1f, 0.1f}, {0.35f, 0.2f, -0.3f}};
    for (const Vector3& target : targets) {
        // A new arm for each target makes every solve start from the straight rest pose, not from
        // the previous answer.
        Limb arm = Arm();
        const Vector3 hint{0, -1, -1};
        SolveTwoBone(arm.upper, arm.lower, arm.end, target, &hint, 1);
        EXPECT_LT((arm.end->position() - target).magnitude(), 1e-3f) << target.ToString();
        // Reaching the target is not enough: a solver that moved the joints instead of turning
        // them would pass the check above and fail these two.
        EXPECT_NEAR((arm.lower->position() - arm.upper->position()).magnitude(), 0.3f, 1e-4f);
        EXPECT_NEAR((arm.end->position() - arm.lower->position()).magnitude(), 0.3f, 1e-4f);
    }
}

TEST_F(TwoBoneTest, TheElbowBendsTowardsTheHintAndTheLimbStretchesAtTargetsOutOfReach) {
    for (float side : {-1.0f, 1.0f}) {
        Limb arm = Arm();
        // With the hand 0.4 ahead, the elbow sits above the middle of that line, at z = 0.2, and
        // sqrt(0.3² - 0.2²), about 0.22, away from it. The hint lies straight out from that
        // middle, so the elbow's x should be near 0.22 times side.
        const Vector3 hint{side, 0, 0.2f};
        SolveTwoBone(arm.upper, arm.lower, arm.end, {0, 0, 0.4f}, &hint, 1);
        EXPECT_GT(arm.lower->position().x * side, 0.1f) << side;
    }
    Limb arm = Arm();
    // The target is 2 away and the limb only 0.6 long, so the test asks for the right direction
    // and nearly full length, not for arrival.
    SolveTwoBone(arm.upper, arm.lower, arm.end, {0, 0, 2}, nullptr, 1);
    EXPECT_LT(Vector3::Angle(arm.end->position(), Vector3::forward()), 1.0f);
    EXPECT_GT(arm.end->position().magnitude(), 0.595f);
    // Half the weight goes half way.
    Limb half = Arm();
    // The hand rests at (0, -0.6, 0) and the target is (0, 0, 0.4), so the expected point is their
    // midpoint, (0, -0.3, 0.2).
    SolveTwoBone(half.upper, half.lower, half.end, {0, 0, 0.4f}, nullptr, 0.5f);
    EXPECT_LT((half.end->position() - Vector3(0, -0.3f, 0.2f)).magnitude(), 1e-3f);
}

// Sets a hand goal each pass while `reach` holds.
class Reacher : public Component, public AnimatorIKReceiver {
public:
    bool reach = true;
    Vector3 goal{0.2f, 0.2f, 0.3f};
    Vector3 look{0, 0.5f, 5};
    float clamp = 0;
    int passes = 0;
    // The look-at goal is set before the early return, so clearing `reach` drops the hand goal
    // alone.
    void OnAnimatorIK(int) override {
        ++passes;
        auto* a = GetComponent<Animator>();
        a->SetLookAtWeight(1, 0, 1, 0, clamp);
        a->SetLookAtPosition(look);
        if (!reach) return;
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a->SetIKPosition(AvatarIKGoal::RightHand, goal);
    }
};

class AnimatorTest : public testsupport::EngineTest {
protected:
    GameObject* figure = GameObject::Create("Figure");
    // Members are initialised in the order they are declared, so figure has to stay above this
    // one, which parents the arm to it.
    Limb arm = Arm(figure->transform());
    Transform* head = nullptr;
    Reacher* reacher = nullptr;
    void SetUp() override {
        GameObject* h = GameObject::Create("Head");
        h->transform()->SetParent(figure->transform(), false);
        h->transform()->SetLocalPosition({0, 0.5f, 0});
        head = h->transform();
        auto* a = figure->AddComponent<Animator>();
        a->SetBone(HumanBodyBones::RightUpperArm, arm.upper);
        a->SetBone(HumanBodyBones::RightLowerArm, arm.lower);
        a->SetBone(HumanBodyBones::RightHand, arm.end);
        a->SetBone(HumanBodyBones::Head, head);
        // The receiver shares the animator's object because it finds the animator with
        // GetComponent during the pass.
        reacher = figure->AddComponent<Reacher>();
    }
};

TEST_F(AnimatorTest, EachPassStartsFromRestSoTheLimbFollowsItsGoalAndComesBack) {
    // Each frame makes one pass, so three frames count three. The goal is about 0.41 from the
    // shoulder, within reach.
    Frames(3);
    EXPECT_EQ(reacher->passes, 3);
    EXPECT_LT((arm.end->position() - reacher->goal).magnitude(), 1e-3f);
    reacher->goal = {-0.1f, -0.2f, 0.35f};
    // One frame is enough to arrive at the moved goal, so no smoothing over several frames is
    // expected.
    Frames(1);
    EXPECT_LT((arm.end->position() - reacher->goal).magnitude(), 1e-3f);
    reacher->reach = false;
    Frames(1);
    EXPECT_LT((arm.end->position() - Vector3(0, -0.6f, 0)).magnitude(), 1e-4f);
}

TEST_F(AnimatorTest, TheHeadTurnsToTheLookTargetWithinItsClamp) {
    struct Case {
        float clamp;
        float turned;  // degrees the head turns towards a target 60 degrees to the side
    };
    // The three cases fit a limit of 180 * (1 - clamp) degrees: 0 allows the full 60, 0.75 stops
    // at 45, and 1 holds the head still.
    const Case cases[] = {{0, 60}, {0.75f, 45}, {1, 0}};
    for (const Case& c : cases) {
        reacher->clamp = c.clamp;
        // The target is level with the head and 3 units away, so the angle measured is a pure
        // sideways turn.
        reacher->look = head->position() + Vector3(std::sin(60 * Mathf::Deg2Rad), 0, std::cos(60 * Mathf::Deg2Rad)) * 3;
        Frames(1);
        EXPECT_NEAR(Vector3::Angle(head->forward(), Vector3::forward()), c.turned, 0.5f) << c.clamp;
    }
}

}  // namespace

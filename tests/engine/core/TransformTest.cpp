/*
 * Checks how transforms pass their pose down a hierarchy and how the active state follows the
 * parent link. The cases build small parent and child trees in the fixture's engine, change a link
 * or a pose, and compare the results in world space. Poses are compared within a tolerance because
 * rotations go through floating-point arithmetic, while links and flags must match exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class TransformTest : public testsupport::EngineTest {};

TEST_F(TransformTest, ParentingKeepsOrDropsTheWorldPose) {
    Transform* parent = GameObject::Create("p")->transform();
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 90, 0));
    parent->SetLocalScale({2, 2, 2});
    Transform* kept = GameObject::Create("kept")->transform();
    kept->SetPosition({0, 0, 5});
    // Keeping the world pose means recomputing the local one: the offset (-10,0,5) becomes local
    // (-2.5,0,-5), and the local scale becomes 0.5 to cancel the parent's 2.
    kept->SetParent(parent, true);
    EXPECT_TRUE(Vector3::Approximately(kept->position(), {0, 0, 5}, 1e-4f));
    EXPECT_TRUE(Vector3::Approximately(kept->lossyScale(), {1, 1, 1}, 1e-5f));

    Transform* local = GameObject::Create("local")->transform();
    local->SetLocalPosition({0, 0, 1});
    local->SetParent(parent, false);
    // Local (0,0,1), scaled by 2 and turned 90 degrees about y: +2 along world x.
    EXPECT_TRUE(Vector3::Approximately(local->position(), {12, 0, 0}, 1e-4f));
    EXPECT_TRUE(Vector3::Approximately(parent->InverseTransformPoint(local->position()), {0, 0, 1}, 1e-5f));
    EXPECT_TRUE(Vector3::Approximately(parent->forward(), {1, 0, 0}, 1e-5f));

    EXPECT_EQ(parent->childCount(), 2u);
    EXPECT_EQ(parent->GetChild(0), kept);
    local->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), local);
    EXPECT_EQ(parent->Find("kept"), kept);
    parent->SetParent(local);  // would make a cycle: refused
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(TransformTest, LookAtAndDirections) {
    Transform* t = GameObject::Create("t")->transform();
    t->SetPosition({0, 0, 0});
    t->LookAt(Vector3{10, 0, 0});
    EXPECT_TRUE(Vector3::Approximately(t->forward(), {1, 0, 0}, 1e-5f));
    EXPECT_TRUE(Vector3::Approximately(t->up(), {0, 1, 0}, 1e-5f));
    EXPECT_NEAR(t->eulerAngles().y, 90, 1e-3);
    EXPECT_TRUE(Vector3::Approximately(t->TransformDirection({0, 0, 1}), {1, 0, 0}, 1e-5f));
    // The move runs along the transform's own axes, so 2 along local z ends up on world x after
    // the turn.
    t->Translate({0, 0, 2});
    EXPECT_TRUE(Vector3::Approximately(t->position(), {2, 0, 0}, 1e-5f));
}

TEST_F(TransformTest, DeactivatedParentHidesChildrenFromTheSearch) {
    GameObject* p = GameObject::Create("p");
    GameObject* c = GameObject::Create("c");
    c->transform()->SetParent(p->transform());
    p->SetActive(false);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    // c kept its own active flag throughout, so detaching it is enough to make it active in the
    // hierarchy again.
    c->transform()->SetParent(nullptr);
    EXPECT_TRUE(c->activeInHierarchy());
}

}  // namespace

/*
 * Checks how trigger and collision messages reach the components on both sides of a contact,
 * mostly by counting the text entries that Recorder components log. The tests place boxes and
 * balls, move them with kinematic moves, transform jumps or falls, and run physics steps, since
 * messages are looked at only after a step. TriggerTest shares one scene of a car, a probe beneath
 * it and a water volume; the later tests build their own scenes for solid contacts, sleeping
 * bodies and colliders that change while objects touch.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace physicstest {
namespace {

// A kinematic "car" carrying a trigger probe, driven along x through two static water triggers.
class TriggerTest : public PhysicsTest {
protected:
    void SetUp() override {
        Physics::SetGravity(Vector3::zero());
        car = Box("Car", {-5, 0, 0}, {1, 1, 1});
        car->tag = "Car";
        carBody = car->AddComponent<Rigidbody>();
        carBody->SetIsKinematic(true);
        carLog = car->AddComponent<Recorder>();
        probe = GameObject::Create("Probe");
        probe->tag = "WaterCollider";
        probe->transform()->SetParent(car->transform(), false);
        // Heights decide who touches the water: the probe spans y -1.25 to -0.75 and the water
        // -1.7 to -0.7, while the car's own box ends at -0.5. Raising the water or lowering the
        // car would add contacts that the counts don't expect.
        probe->transform()->SetLocalPosition({0, -1, 0});
        probeCollider = probe->AddComponent<BoxCollider>();
        probeCollider->SetSize({0.5f, 0.5f, 0.5f});
        probeCollider->SetIsTrigger(true);
        probeLog = probe->AddComponent<Recorder>();

        water = Box("River", {0, -1.2f, 0}, {2, 1, 4});
        water->tag = "Water";
        water->GetComponent<Collider>()->SetIsTrigger(true);
        waterLog = water->AddComponent<Recorder>();
    }
    // Moves the car by dx per step for n steps.
    void Drive(float dx, int n) {
        // Each target is taken from the transform's current position, so a step has to follow
        // every move; without it, repeated calls would ask for the same place again.
        for (int i = 0; i < n; ++i) {
            carBody->MovePosition(car->transform()->position() + Vector3(dx, 0, 0));
            Steps(1);
        }
    }

    GameObject *car = nullptr, *probe = nullptr, *water = nullptr;
    Rigidbody* carBody = nullptr;
    BoxCollider* probeCollider = nullptr;
    Recorder *carLog = nullptr, *probeLog = nullptr, *waterLog = nullptr;
};

TEST_F(TriggerTest, EnterStayAndExitReachBothSidesWithTheRightTags) {
    Drive(0.1f, 45);  // the probe's front reaches the water at x = -1.25, after 38 steps
    EXPECT_EQ(waterLog->Count("trigger enter WaterCollider"), 1);
    EXPECT_EQ(probeLog->Count("trigger enter Water"), 1);
    // The body's object hears about its probe's triggers too; the car's own box is solid and the water
    // is out of its reach (it rides above).
    EXPECT_EQ(carLog->Count("trigger enter Water"), 1);
    EXPECT_EQ(waterLog->Count("trigger enter Car"), 0);
    int staysBefore = waterLog->Count("trigger stay WaterCollider");
    EXPECT_GT(staysBefore, 0);

    // By now 75 steps have taken the car from x = -5 to 2.5, well clear of the water.
    Drive(0.1f, 30);  // through and out at x = 1.25
    EXPECT_EQ(waterLog->Count("trigger exit WaterCollider"), 1);
    EXPECT_EQ(probeLog->Count("trigger exit Water"), 1);
    EXPECT_EQ(waterLog->Count("trigger enter WaterCollider"), 1);
    // Stay was sent every step between enter and exit, never after the exit.
    int stays = waterLog->Count("trigger stay WaterCollider");
    // Probe and water overlap from x = -1.25 to 1.25, which is 2.5 m or about 25 steps at 0.1 m;
    // the bounds leave room for a step more or less at either edge.
    EXPECT_GE(stays, 20);
    EXPECT_LE(stays, 35);
    Drive(0.1f, 5);
    EXPECT_EQ(waterLog->Count("trigger stay WaterCollider"), stays);
}

TEST_F(TriggerTest, DisablingAColliderLeavesWithAnExitAndDestroyingLeavesSilently) {
    Drive(0.1f, 45);  // probe inside the water
    ASSERT_EQ(waterLog->Count("trigger enter WaterCollider"), 1);
    probeCollider->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(waterLog->Count("trigger exit WaterCollider"), 1);
    // The probe hasn't moved, so enabling it inside the water has to count as a fresh enter.
    probeCollider->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(waterLog->Count("trigger enter WaterCollider"), 2);

    Destroy(probe);
    Steps(2);
    // Still the one exit from the disabling above; destroying the probe adds none.
    EXPECT_EQ(waterLog->Count("trigger exit WaterCollider"), 1);
    EXPECT_EQ(waterLog->Count("trigger stay WaterCollider") > 0, true);
}

TEST_F(TriggerTest, ExitsGoOutBeforeEntersSoAHopBetweenPuddlesEndsInside) {
    // A second puddle right after the first: the probe leaves one and enters the other in one step.
    GameObject* puddle = Box("Puddle", {2.0f, -1.2f, 0}, {2, 1, 4});
    puddle->tag = "Water";
    puddle->GetComponent<Collider>()->SetIsTrigger(true);
    std::vector<std::string> order;
    // One list takes both kinds of message, because separate counts would lose the order between
    // them.
    struct Order : Component {
        std::vector<std::string>* out;
        void OnTriggerEnter(Collider& o) override { out->push_back("enter " + o.name()); }
        void OnTriggerExit(Collider& o) override { out->push_back("exit " + o.name()); }
    };
    // The pointer has no initial value, so it is set before the first step can deliver a message.
    probe->AddComponent<Order>()->out = &order;
    car->transform()->SetPosition({0, 0, 0});
    Steps(1);
    // The river covers x -1 to 1 and the puddle 1 to 3. Jumping from 0 to 2 puts the probe wholly
    // in the other volume, so the exit and the enter fall in the same step.
    car->transform()->SetPosition({2.0f, 0, 0});
    Steps(1);
    EXPECT_EQ(order, (std::vector<std::string>{"enter River", "exit River", "enter Puddle"}));
}

TEST_F(TriggerTest, LayersThatIgnoreEachOtherDoNotMeet) {
    LayerMask::SetLayerName(8, "Car");
    probe->layer = 8;
    Physics::IgnoreLayerCollision(8, 0);
    Drive(0.1f, 45);
    EXPECT_EQ(waterLog->Count("trigger enter WaterCollider"), 0);
    // Passing false lifts the ignore. The probe already stands in the water at x = -0.5, so the
    // enter must come without any further movement.
    Physics::IgnoreLayerCollision(8, 0, false);
    Steps(1);
    EXPECT_EQ(waterLog->Count("trigger enter WaterCollider"), 1);
}

TEST_F(PhysicsTest, StaticTriggersAndStaticCollidersNeverMeet) {
    GameObject* gate = Box("Gate", {0, 0, 0}, {2, 2, 2});
    gate->GetComponent<Collider>()->SetIsTrigger(true);
    auto* log = gate->AddComponent<Recorder>();
    // The rock spans x 0 to 1, inside the gate's -1 to 1, and neither has a Rigidbody.
    Box("Rock", {0.5f, 0, 0}, {1, 1, 1});
    Steps(5);
    EXPECT_TRUE(log->log.empty());
}

TEST_F(PhysicsTest, CollisionMessagesCarryContactsAndImpactSpeed) {
    GameObject* ground = Box("Ground", {0, 0, 0}, {10, 1, 10});
    ground->tag = "Terrain";
    auto* groundLog = ground->AddComponent<Recorder>();
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 5, 0});
    car->AddComponent<Rigidbody>();
    auto* carLog = car->AddComponent<Recorder>();
    // The collider sits on a child while the Rigidbody is on the parent, so the parent's recorder
    // gets the messages but the contacts name the child's collider.
    GameObject* body = Box("Body", {0, 5, 0}, {1, 1, 1});
    body->tag = "Car";
    body->transform()->SetParent(car->transform());

    Steps(100);  // 4 m of fall: about 8.9 m/s at impact
    ASSERT_EQ(carLog->Count("collision enter Terrain"), 1);
    ASSERT_EQ(groundLog->Count("collision enter Car"), 1);
    const Collision& hit = carLog->collisions.at(0);
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_EQ(hit.GetContact(0).thisCollider, body->GetComponent<Collider>());
    EXPECT_EQ(hit.GetContact(0).otherCollider, ground->GetComponent<Collider>());
    EXPECT_TRUE(hit.GetContact(0).thisCollider->CompareTag("Car"));
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-3f);  // from the ground towards the car
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.5f, 0.05f);
    // The box's underside falls from y = 4.5 to the ground's top at 0.5, and the square root of 2
    // x 9.81 x 4 is 8.86.
    EXPECT_NEAR(hit.relativeVelocity.magnitude(), 8.86f, 0.4f);
    EXPECT_GT(hit.relativeVelocity.y, 0);  // the ground, seen from the falling car, comes up
    EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    const Collision& seen = groundLog->collisions.at(0);
    EXPECT_EQ(seen.rigidbody, car->GetComponent<Rigidbody>());
    EXPECT_EQ(seen.gameObject, car);
    // The normal points towards whoever receives the message, so the ground sees it reversed.
    EXPECT_NEAR(seen.GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_GT(carLog->Count("collision stay Terrain"), 10);

    // Lifted off: one exit on each side.
    car->transform()->SetPosition({0, 5, 0});
    Steps(2);
    EXPECT_EQ(carLog->Count("collision exit Terrain"), 1);
    EXPECT_EQ(groundLog->Count("collision exit Car"), 1);
}

TEST_F(PhysicsTest, AHandlerMayDestroyWhatItTouches) {
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    GameObject* ball = Ball("Ball", {0, 2, 0}, 0.5f);
    struct Pop : Component {
        // Destroys the ball at once, while the step that reported the contact is still under way.
        void OnCollisionEnter(const Collision&) override { DestroyImmediate(gameObject()); }
    };
    ball->AddComponent<Pop>();
    ball->AddComponent<Recorder>();
    Steps(60);
    // Only the ground is left.
    EXPECT_EQ(e.LiveObjectCount(), 1u);
    Steps(5);
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

TEST_F(PhysicsTest, ATriggerSwitchedOnAroundASleepingBodyStillMeetsIt) {
    Box("Ground", {0, 0, 0}, {10, 1, 10});
    GameObject* ball = Ball("Ball", {0, 1.0f, 0}, 0.5f);
    ball->tag = "Car";
    Steps(200);
    // The test means nothing unless the ball is asleep before the zone appears around it.
    ASSERT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
    GameObject* zone = Box("Zone", {0, 1, 0}, {3, 3, 3});
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto* log = zone->AddComponent<Recorder>();
    Steps(2);
    EXPECT_EQ(log->Count("trigger enter Car"), 1);
}

TEST_F(PhysicsTest, TurningATriggerSolidMakesItCarry) {
    GameObject* floor = Box("Floor", {0, 0, 0}, {10, 1, 10});
    auto* c = floor->GetComponent<Collider>();
    c->SetIsTrigger(true);
    GameObject* ball = Ball("Ball", {0, 2, 0}, 0.5f);
    Steps(40);
    EXPECT_LT(ball->transform()->position().y, 0);  // fell through
    // Put back through the body, with its speed cleared, so the second fall starts from rest and
    // not with the speed gained in the first.
    ball->GetComponent<Rigidbody>()->SetPosition({0, 2, 0});
    ball->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
    c->SetIsTrigger(false);
    Steps(80);
    // The floor's top at 0.5 plus the ball's radius of 0.5.
    EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.02f);
}

}  // namespace
}  // namespace physicstest

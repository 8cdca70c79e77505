#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/Joint.h"

namespace physicstest {
namespace {

// A 2 kg ball on a winch cable from a fixed point at (0, 10, 0).
class CableTest : public PhysicsTest {
protected:
    void SetUp() override {
        ball = Ball("Load", {0, 6, 0}, 0.25f, 2);
        body = ball->GetComponent<Rigidbody>();
        cable = ball->AddComponent<SpringJoint>();
        cable->SetAutoConfigureConnectedAnchor(false);
        cable->SetConnectedAnchor({0, 10, 0});
        cable->SetSpring(5000);
        cable->SetDamper(200);
        cable->SetMaxDistance(3);
    }
    float Length() const { return Vector3::Distance(ball->transform()->position(), {0, 10, 0}); }

    GameObject* ball = nullptr;
    Rigidbody* body = nullptr;
    SpringJoint* cable = nullptr;
};

TEST_F(CableTest, TheBodyHangsAtTheMaximumDistance) {
    Steps(300);
    // Stretched by its weight: 2 kg x 9.81 / 5000 N/m.
    EXPECT_NEAR(Length(), 3 + 2 * 9.81f / 5000, 0.005f);
    EXPECT_NEAR(ball->transform()->position().x, 0, 1e-3f);
    EXPECT_NEAR(cable->currentDistance(), Length(), 1e-4f);
    EXPECT_LT(body->velocity().magnitude(), 0.01f);
}

TEST_F(CableTest, SlackCablePullsNothingAndReelingInLiftsTheLoad) {
    cable->SetMaxDistance(8);
    Steps(50);
    EXPECT_LT(ball->transform()->position().y, 2.2f);  // free fall until the cable is taut
    Steps(200);
    EXPECT_NEAR(Length(), 8, 0.01f);
    // Reel in at 2 m/s for 2 s.
    for (int i = 0; i < 100; ++i) {
        cable->SetMaxDistance(cable->maxDistance() - 2 * 0.02f);
        Steps(1);
    }
    Steps(100);
    EXPECT_NEAR(Length(), 4, 0.02f);
}

TEST_F(CableTest, AStiffCableOnALightLoadStaysStable) {
    body->SetMass(0.1f);
    cable->SetSpring(50000);
    cable->SetDamper(20000);
    Steps(300);
    EXPECT_NEAR(Length(), 3, 0.01f);
    EXPECT_LT(body->velocity().magnitude(), 0.01f);
}

TEST_F(CableTest, DestroyingTheJointReleasesTheBody) {
    Steps(200);
    ASSERT_TRUE(cable->isActive());
    Destroy(cable);
    Steps(50);
    EXPECT_GT(Length(), 5);
}

TEST_F(PhysicsTest, AHitchKeepsATrailerOnTheCarAndTheyDoNotCollide) {
    Physics::SetGravity(Vector3::zero());
    GameObject* car = Box("Car", {0, 1, 0}, {2, 1, 4});
    auto* carBody = car->AddComponent<Rigidbody>();
    carBody->SetMass(1500);
    GameObject* trailer = Box("Trailer", {0, 1, -4.6f}, {2, 1, 4});
    auto* trailerBody = trailer->AddComponent<Rigidbody>();
    trailerBody->SetMass(400);
    auto* log = trailer->AddComponent<Recorder>();
    // The coupling: a ball joint at the car's tail, on the trailer.
    auto* hitch = trailer->AddComponent<ConfigurableJoint>();
    hitch->SetConnectedBody(carBody);
    hitch->SetAnchor({0, 0, 2.3f});
    hitch->SetXMotion(ConfigurableJointMotion::Locked);
    hitch->SetYMotion(ConfigurableJointMotion::Locked);
    hitch->SetZMotion(ConfigurableJointMotion::Locked);
    Steps(50);
    ASSERT_TRUE(hitch->isActive());
    // Tow forwards for 2 s, then turn.
    for (int i = 0; i < 100; ++i) {
        carBody->AddForce({0, 0, 6000});
        if (i > 50) carBody->AddTorque({0, 3000, 0});
        Steps(1);
    }
    EXPECT_GT(trailer->transform()->position().z, 1.0f);
    EXPECT_GT(Quaternion::Angle(trailer->transform()->rotation(), car->transform()->rotation()), 1.0f);
    Vector3 onTrailer = trailer->transform()->TransformPoint({0, 0, 2.3f});
    Vector3 onCar = car->transform()->TransformPoint(hitch->connectedAnchor());
    EXPECT_LT(Vector3::Distance(onTrailer, onCar), 0.02f);
    EXPECT_EQ(log->Count("collision enter Car"), 0);

    // Uncoupled: the car drives off alone.
    Destroy(hitch);
    for (int i = 0; i < 100; ++i) {
        carBody->AddForce({0, 0, 6000});
        Steps(1);
    }
    EXPECT_GT(car->transform()->position().z - trailer->transform()->position().z, 6.0f);
}

}  // namespace
}  // namespace physicstest
namespace physicstest {
namespace {

// A winch on a 1150 kg box resting on the ground, its cable to a point 10 m ahead of the hook: the
// spring's strength acts on a heavy body as on a light one.
TEST_F(PhysicsTest, ACablePullsAHeavyBoxAlongTheGround) {
    Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
    GameObject* box = Box("Car", {0, 0.5f, 0}, {2, 1, 4});
    box->AddComponent<Rigidbody>()->SetMass(1150);
    auto* cable = box->AddComponent<SpringJoint>();
    cable->SetAutoConfigureConnectedAnchor(false);
    cable->SetAnchor({0, 0, 2});
    cable->SetConnectedAnchor({0, 0.5f, 12});
    cable->SetSpring(5000);
    cable->SetDamper(20000);
    cable->SetMaxDistance(0);
    Steps(50);
    // 50 kN against about 7 kN of friction: metres in a second, not centimetres.
    EXPECT_GT(box->transform()->position().z, 2);
    Steps(500);
    // Held where the spring balances the friction.
    EXPECT_LT(cable->currentDistance(), 2);
}

}  // namespace
}  // namespace physicstest

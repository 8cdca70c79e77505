/*
 * Steps bodies through the simulation and compares their motion with values worked out by hand,
 * from resting and sliding to force modes, drag, teleports, kinematic pushing and interpolation.
 * Tests that need plain numbers switch gravity off before they create their bodies. The fixture
 * tests use the engine that PhysicsTest provides. The determinism tests instead create an Engine
 * inside each run, so the first run's engine is destroyed before the second starts, and then
 * compare the two lists of positions without a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/CapsuleCollider.h"

namespace physicstest {
namespace {

TEST_F(PhysicsTest, BallDroppedOnABoxComesToRestOnItsTop) {
    Box("Ground", {0, 0, 0}, {4, 1, 4});
    GameObject* ball = Ball("Ball", {0, 3, 0}, 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();

    // The ball's underside starts 2 m above the box, so after 0.4 s it is still falling; the 250
    // steps that follow give it 5 s to land and settle.
    Steps(20);
    EXPECT_LT(ball->transform()->position().y, 3.0f);  // falling
    EXPECT_LT(rb->velocity().y, -1.0f);

    Steps(250);
    EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.02f);  // top of the box (0.5) + radius
    EXPECT_NEAR(ball->transform()->position().x, 0.0f, 1e-3f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    EXPECT_TRUE(rb->IsSleeping());
}

// A box holds while the tangent of the angle is no larger than the friction. With tan 20 about
// 0.36 and tan 40 about 0.84, friction 0.6 holds at 20 degrees and slides at 40, 0.1 slides at 20,
// and 1.0 holds at 40.
struct SlopeCase {
    const char* name;
    float friction;
    float degrees;
    bool slides;
};
// googletest finds this overload by argument-dependent lookup and uses it to print the parameter
// of a failing case.
void PrintTo(const SlopeCase& c, std::ostream* os) {
    *os << c.name << " (friction " << c.friction << ", " << c.degrees << " degrees)";
}

class SlopeTest : public PhysicsTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, BoxOnASlopeHoldsOrSlidesByFriction) {
    const SlopeCase& c = GetParam();
    auto material = std::make_shared<PhysicMaterial>();
    // Static and dynamic friction are equal, so the threshold stays the same once the crate moves.
    // The crate shares this material, so an average, minimum or maximum of the two surfaces is
    // again c.friction.
    material->dynamicFriction = material->staticFriction = c.friction;
    Quaternion tilt = Quaternion::Euler(0, 0, c.degrees);
    GameObject* slope = Box("Slope", {0, 0, 0}, {20, 1, 6}, tilt);
    slope->GetComponent<Collider>()->SetSharedMaterial(material);
    // A crate resting on the slope's top face.
    Vector3 up = tilt * Vector3::up();
    // Half the slope's thickness plus half the crate is 0.5 + 0.5, so a centre 1 m along the
    // tilted normal makes the two faces just touch.
    GameObject* crate = Box("Crate", up * 1.0f, {1, 1, 1}, tilt);
    crate->GetComponent<Collider>()->SetSharedMaterial(material);
    crate->AddComponent<Rigidbody>()->SetMass(20);
    Vector3 start = crate->transform()->position();

    Steps(150);
    Vector3 moved = crate->transform()->position() - start;
    if (c.slides) {
        EXPECT_GT(moved.magnitude(), 1.0f);
        EXPECT_LT(moved.y, -0.3f);  // downhill
    } else {
        EXPECT_LT(moved.magnitude(), 0.05f);
    }
}

// The lambda makes the case name part of the test name, so names must be unique and contain only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Friction, SlopeTest,
                         ::testing::Values(SlopeCase{"GripHoldsOnAGentleSlope", 0.6f, 20, false},
                                           SlopeCase{"IceSlidesOnAGentleSlope", 0.1f, 20, true},
                                           SlopeCase{"GripSlidesOnASteepSlope", 0.6f, 40, true},
                                           SlopeCase{"HighGripHoldsOnASteepSlope", 1.0f, 40, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PhysicsTest, ForcesFollowTheirModes) {
    Physics::SetGravity(Vector3::zero());
    // The bodies stand 10 m apart so that they cannot touch. Angular drag is zero so that the spin
    // checked below is not damped.
    auto make = [](float x) {
        GameObject* g = GameObject::Create("Body");
        g->transform()->SetPosition({x, 0, 0});
        g->AddComponent<BoxCollider>();
        auto* rb = g->AddComponent<Rigidbody>();
        rb->SetMass(2);
        rb->SetAngularDrag(0);
        return rb;
    };
    Rigidbody* impulse = make(0);
    Rigidbody* change = make(10);
    Rigidbody* force = make(20);
    Rigidbody* accel = make(30);
    Rigidbody* offCentre = make(40);
    Steps(1);
    impulse->AddForce({4, 0, 0}, ForceMode::Impulse);        // 4 N s on 2 kg: 2 m/s
    change->AddForce({4, 0, 0}, ForceMode::VelocityChange);  // 4 m/s whatever the mass
    force->AddForce({100, 0, 0}, ForceMode::Force);          // 100 N for one step: 1 m/s
    accel->AddForce({100, 0, 0}, ForceMode::Acceleration);   // 100 m/s^2 for one step: 2 m/s
    offCentre->AddForceAtPosition({0, 0, 2}, offCentre->transform()->position() + Vector3(0.5f, 0, 0),
                                  ForceMode::Impulse);
    // An impulse and a velocity change show in the velocity at once. The other two act over the
    // next step and are read after it: 100 N / 2 kg * 0.02 s = 1 m/s.
    EXPECT_NEAR(impulse->velocity().x, 2, 1e-4f);
    EXPECT_NEAR(change->velocity().x, 4, 1e-4f);
    Steps(1);
    EXPECT_NEAR(force->velocity().x, 1, 1e-3f);
    EXPECT_NEAR(accel->velocity().x, 2, 1e-3f);
    // Pushed at the side: it moves and turns about y.
    EXPECT_NEAR(offCentre->velocity().z, 1, 1e-3f);
    // Only the size is checked: the lever (0.5, 0, 0) crossed with the impulse (0, 0, 2) is (0,
    // -1, 0), so the turn is negative about y.
    EXPECT_GT(std::fabs(offCentre->angularVelocity().y), 0.5f);
    // A 2 kg unit cube has 1/3 kg m^2 about y: 2 N s at 0.5 m gives 1 N m s, so 3 rad/s.
    EXPECT_NEAR(offCentre->inertiaTensor().y, 2.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(offCentre->angularVelocity().y), 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, DragSlowsTheBodyEachStep) {
    Physics::SetGravity(Vector3::zero());
    GameObject* g = Ball("Ball", {0, 0, 0}, 0.5f);
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetDrag(2);
    rb->SetVelocity({10, 0, 0});
    Steps(10);
    // Each step multiplies the velocity by 1 - 2 * 0.02 = 0.96, so ten steps leave about 6.65 of
    // the 10 m/s.
    EXPECT_NEAR(rb->velocity().x, 10 * std::pow(1 - 2 * 0.02f, 10.0f), 1e-3f);
}

TEST_F(PhysicsTest, CentreOfMassComesFromTheCollidersUnlessSet) {
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    GameObject* roof = GameObject::Create("Roof");
    roof->transform()->SetParent(car->transform());
    roof->transform()->SetLocalPosition({0, 1, 0});
    roof->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    auto* rb = car->AddComponent<Rigidbody>();
    // Two boxes of equal size centred at y = 0 and y = 1 balance halfway, at 0.5. The child's
    // collider counts because its object hangs below the one with the body.
    EXPECT_NEAR(rb->centerOfMass().y, 0.5f, 1e-5f);
    rb->SetCenterOfMass({0, -0.3f, 0});
    // The car stands unrotated at the origin, so the world and local centres agree.
    EXPECT_NEAR(rb->worldCenterOfMass().y, -0.3f, 1e-5f);
    rb->ResetCenterOfMass();
    EXPECT_NEAR(rb->centerOfMass().y, 0.5f, 1e-5f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    Physics::SetGravity(Vector3::zero());
    GameObject* g = Ball("Ball", {0, 0, 0}, 0.5f);
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetVelocity({1, 0, 0});
    Steps(5);
    g->transform()->SetPosition({100, 0, 0});
    Steps(1);
    // The step after the teleport adds 1 m/s * 0.02 s = 0.02 m to the new position.
    EXPECT_NEAR(g->transform()->position().x, 100.02f, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1, 1e-5f);
    rb->SetPosition({-5, 0, 0});
    // No step runs in between: a position set on the body is visible at once through both the body
    // and the transform.
    EXPECT_EQ(rb->position(), Vector3(-5, 0, 0));
    EXPECT_EQ(g->transform()->position(), Vector3(-5, 0, 0));
}

TEST_F(PhysicsTest, KinematicBodyIgnoresForcesAndPushesWhatItMovesInto) {
    Physics::SetGravity(Vector3::zero());
    GameObject* pusher = Box("Pusher", {0, 0, 0}, {1, 1, 1});
    auto* kin = pusher->AddComponent<Rigidbody>();
    kin->SetIsKinematic(true);
    GameObject* ball = Ball("Ball", {1.6f, 0, 0}, 0.5f);
    kin->AddForce({1000, 0, 0}, ForceMode::Impulse);
    Steps(2);
    EXPECT_EQ(pusher->transform()->position(), Vector3(0, 0, 0));
    // One target per step, 0.04 m further each time, is a push at 2 m/s that ends at x = 1. The
    // gap between the box's face at 0.5 and the ball's side at 1.1 closes after about 15 steps.
    for (int i = 1; i <= 25; ++i) {
        kin->MovePosition({0.04f * float(i), 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-5f);
    // The pusher's face ends at 1.5, so a ball of radius 0.5 that has not been passed through must
    // have its centre beyond 2.0.
    EXPECT_GT(ball->transform()->position().x, 2.0f);  // pushed ahead
    EXPECT_GT(ball->GetComponent<Rigidbody>()->velocity().x, 0.5f);

    // Freezing (kinematic) stops the body; releasing it lets it move again.
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    Vector3 at = ball->transform()->position();
    Steps(5);
    EXPECT_EQ(ball->transform()->position(), at);
    rb->SetIsKinematic(false);
    rb->AddForce({0, 0, 3}, ForceMode::VelocityChange);
    Steps(5);
    // 3 m/s over 5 steps is 0.3 m, which leaves some margin above 0.2.
    EXPECT_GT(ball->transform()->position().z, 0.2f);
}

TEST_F(PhysicsTest, FrozenAxesDoNotMove) {
    GameObject* g = Ball("Ball", {0, 5, 0}, 0.5f);
    auto* rb = g->GetComponent<Rigidbody>();
    // Gravity is still on here, so without this constraint the ball would fall.
    rb->SetConstraints(kFreezePositionY);
    rb->SetVelocity({1, 0, 0});
    Steps(10);
    EXPECT_NEAR(g->transform()->position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(g->transform()->position().x, 0.2f, 1e-3f);
}

TEST_F(PhysicsTest, InterpolatedBodyIsDrawnBetweenItsLastTwoSteps) {
    Physics::SetGravity(Vector3::zero());
    GameObject* g = Ball("Ball", {0, 0, 0}, 0.5f);
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rb->SetVelocity({1, 0, 0});
    // 0.03 s frames: steps at 0.02, 0.04, 0.06 ... the drawn pose trails the simulation.
    for (int i = 0; i < 10; ++i) {
        e.Frame(0.03);
        float simulated = rb->position().x;
        float drawn = g->transform()->position().x;
        // At 1 m/s one step is 0.02 m, which is the furthest the drawn position may trail; it must
        // not lead. The 1e-6 absorbs rounding.
        EXPECT_LE(drawn, simulated + 1e-6f);
        EXPECT_GE(drawn, simulated - 0.02f - 1e-6f);
    }
    // Game time 0.3 s: steps reached 0.3 s, so the simulation is at 0.3 m and the drawing one step behind
    // at most.
    EXPECT_NEAR(rb->position().x, 0.3f, 1e-4f);
}

// Two runs of the same scene give the same poses, bit for bit.
std::vector<Vector3> RunPile() {
    // The engine ends with this call, so the results are copied out as positions and no body
    // pointer leaves the function.
    Engine e;
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 12; ++i) {
        GameObject* g = GameObject::Create("Crate");
        // Position and tilt depend on i alone, so both runs start from the same scene.
        g->transform()->SetPositionAndRotation(
            {0.3f * float(i % 3), 1.0f + 1.1f * float(i), 0.2f * float(i % 2)},
            Quaternion::Euler(7.0f * float(i), 11.0f * float(i), 0));
        // Odd bodies are boxes and even ones capsules, whose direction i % 3 goes 0, 2, 1 and
        // round again, so that different shape pairs meet.
        if (i % 2)
            g->AddComponent<BoxCollider>();
        else
            g->AddComponent<CapsuleCollider>()->SetDirection(i % 3);
        bodies.push_back(g->AddComponent<Rigidbody>());
    }
    for (int i = 0; i < 200; ++i) e.Frame(0.02);
    std::vector<Vector3> out;
    for (auto* b : bodies) out.push_back(b->position());
    return out;
}

TEST(PhysicsDeterminism, TwoIdenticalRunsGiveIdenticalPositions) {
    std::vector<Vector3> first = RunPile();
    std::vector<Vector3> second = RunPile();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "body " << i;
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

// A scene's run does not depend on the scenes before it: its world is built afresh.
void RegisterScenes() {
    // RunScene calls this on every run; the flag keeps the registration to once per process.
    static bool done = false;
    if (done) return;
    done = true;
    SceneManager::RegisterScene("PhysicsTestPile", [](Scene&) {
        Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
        for (int i = 0; i < 6; ++i) {
            GameObject* g = Box("Crate", {0.2f * float(i % 2), 1.0f + 1.1f * float(i), 0}, {1, 1, 1},
                                Quaternion::Euler(0, 13.0f * float(i), 5));
            g->AddComponent<Rigidbody>();
        }
    });
    SceneManager::RegisterScene("PhysicsTestOther", [](Scene&) {
        Box("Floor", {0, -0.5f, 0}, {50, 1, 50});
        // Nine balls over a 3 by 3 grid, i % 3 along x and i / 3 along z, each 1 m higher than the
        // one before.
        for (int i = 0; i < 9; ++i) Ball("Ball", {float(i % 3), 2.0f + float(i), float(i / 3)}, 0.4f);
    });
}

std::vector<Vector3> RunScene(bool otherFirst) {
    RegisterScenes();
    Engine e;
    // A body kept across scenes, falling on whatever ground the scene has.
    GameObject* keeper = Ball("Keeper", {5, 3, 5}, 0.3f);
    DontDestroyOnLoad(keeper);
    // Only the second run plays the other scene, for 120 frames or 2.4 s, so the keeper arrives in
    // the pile scene with a different past.
    if (otherFirst) {
        SceneManager::LoadScene("PhysicsTestOther");
        for (int i = 0; i < 120; ++i) e.Frame(0.02);
        keeper->GetComponent<Rigidbody>()->SetPosition({5, 3, 5});
        keeper->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
    }
    SceneManager::LoadScene("PhysicsTestPile");
    e.Frame(0.02);
    auto* rb = keeper->GetComponent<Rigidbody>();
    // Pose and both velocities are reset so that the 150 compared frames begin alike in both runs.
    // Left-over spin from the other scene would change how the ball rolls.
    rb->SetPosition({5, 3, 5});
    rb->SetRotation(Quaternion::identity());
    rb->SetVelocity(Vector3::zero());
    rb->SetAngularVelocity(Vector3::zero());
    for (int i = 0; i < 150; ++i) e.Frame(0.02);
    std::vector<Vector3> out;
    for (auto* b : FindObjectsOfType<Rigidbody>()) out.push_back(b->position());
    return out;
}

TEST(PhysicsDeterminism, ASceneRunsTheSameWhateverSceneCameBefore) {
    std::vector<Vector3> fresh = RunScene(false);
    std::vector<Vector3> after = RunScene(true);
    // Six crates and the keeper.
    ASSERT_EQ(fresh.size(), 7u);
    ASSERT_EQ(after.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i], after[i]) << "body " << i;
    // The kept ball (listed first: its scene is older) lies on the new scene's ground.
    EXPECT_NEAR(fresh.front().y, 0.3f, 0.02f);
}

}  // namespace
}  // namespace physicstest

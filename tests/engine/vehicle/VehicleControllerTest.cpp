// The vehicle controller on the physics engine: a built-in car on triangle ground.
#include "engine/vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/testtrack/TestTrack.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/WheelController.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Shared by all tests here: builds the ground and the car, and counts time in fixed steps where a
// test needs it exact.
class CarTest : public testsupport::EngineTest {
  protected:
    // Returns null when the car cannot be built. The failed check is recorded, but the test goes
    // on.
    VehicleController* Car(const Vector3& at = {}, const Quaternion& rotation = Quaternion::identity(),
                           const std::string& name = "Scout") {
        GameObject* g = content::BuildTestCar(name, at, rotation);
        EXPECT_NE(g, nullptr);
        return g ? g->GetComponent<VehicleController>() : nullptr;
    }
    void Ground() { content::BuildSlab(-100, 100, -100, 400); }
    // Runs whole fixed steps (the headless frame is shorter than a step).
    void Steps(int n) {
        // Counts the steps that really ran instead of frames, since some frames run none. A frame
        // never covers more than one step, so the loop stops exactly n steps later.
        for (std::int64_t target = e.clock.fixedStepCount + n; e.clock.fixedStepCount < target;) Frames(1);
    }
};

float Yaw(const Transform* t) {
    return t->eulerAngles().y;
}

}  // namespace

TEST_F(CarTest, RestsOnItsWheelsAndReportsTheirContact) {
    Ground();
    VehicleController* car = Car();
    Seconds(2);
    const auto& wheels = car->wheels();
    ASSERT_EQ(wheels.size(), 4u);
    const char* names[] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    float load = 0;
    for (int i = 0; i < 4; ++i) {
        WheelController* w = wheels[i];
        EXPECT_EQ(w->gameObject()->name, names[i]);
        // Wheels come axle by axle with the left one first, so odd indices are on the right. Other
        // tests rely on this order when they take wheels()[0] as front left and [2] as rear left.
        EXPECT_EQ(w->side, i % 2 ? WheelSide::Right : WheelSide::Left);
        EXPECT_EQ(w->vehicle(), car);
        ASSERT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        ASSERT_NE(hit.gameObject(), nullptr);
        EXPECT_EQ(hit.gameObject()->tag, "Terrain");
        EXPECT_NEAR(hit.point.y, 0, 1e-3);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4);
        EXPECT_GT(hit.textureCoord.x, 0);  // the slab's mesh has texture coordinates
        // The rim collider hangs below its mount by the spring's current length, hence the minus.
        EXPECT_NEAR(w->rimColliderLocalHeight(), -w->springLength, 1e-6);
        // The visual wheel sits at the wheel centre, one radius above the ground.
        EXPECT_NEAR(w->visual->transform()->position().y, w->radius, 0.02);
        load += w->load;
    }
    Rigidbody* rb = car->rigidbody();
    // At rest the four wheel loads together carry the weight, within 2 percent.
    EXPECT_NEAR(load, rb->mass() * 9.81f, 0.02f * rb->mass() * 9.81f);
    EXPECT_LT(car->speedKmh(), 0.05f);
}

TEST_F(CarTest, OnTerrainTheContactKnowsWhereOnTheTerrainItIs) {
    content::BuildFlatGround(200);
    // Placed off centre, with x and z different, so swapped or mirrored texture coordinates would
    // show. A contact at x = 50 gives (50 + 100) / 200 = 0.75.
    VehicleController* car = Car({50, 0, -20});
    Seconds(1);
    for (WheelController* w : car->wheels()) {
        ASSERT_TRUE(w->isGrounded());
        const WheelHit& hit = w->wheelHit();
        EXPECT_EQ(hit.gameObject()->tag, "Terrain");
        EXPECT_NEAR(hit.point.y, 0, 1e-3);
        // Texture coordinate: the position across the terrain, 0..1 from its corner.
        EXPECT_NEAR(hit.textureCoord.x, (hit.point.x + 100) / 200, 1e-3);
        EXPECT_NEAR(hit.textureCoord.y, (hit.point.z + 100) / 200, 1e-3);
    }
}

TEST_F(CarTest, DrivesStraightAndTurnsWithTheSteering) {
    Ground();
    VehicleController* car = Car();
    car->engine.Start();
    // Gives the engine time to start before the throttle opens.
    Seconds(1);
    EXPECT_TRUE(car->engine.isRunning());
    car->input.vertical = 1;
    Seconds(5);
    EXPECT_GT(car->speedKmh(), 45);
    EXPECT_GE(car->transmission.gear(), 2);
    EXPECT_NEAR(car->transform()->position().x, 0, 0.5);
    // The wheels roll with the ground: tread speed and rpm match the car's speed.
    WheelController* fl = car->wheels()[0];
    // The 8 percent leaves room for the slip that driven wheels need to pass on any force.
    EXPECT_NEAR(fl->wheelSpeed(), car->forwardSpeed(), 0.08f * car->forwardSpeed());
    // Speed over circumference gives turns per second, times 60 for rpm. With a radius of 0.4 m,
    // 10 m/s is 10 / 2.513 * 60, about 239 rpm.
    EXPECT_NEAR(fl->rpm(), car->forwardSpeed() / (2 * Mathf::PI * fl->radius) * 60, 0.08f * fl->rpm());

    float yaw = Yaw(car->transform());
    car->input.vertical = 0.3f;
    car->input.horizontal = 1;
    Seconds(1);
    EXPECT_NEAR(car->wheels()[0]->steerAngle(), car->steering.maxSteerAngle, 0.01);
    // Only the front axle steers, so the rear angle stays exactly zero.
    EXPECT_EQ(car->wheels()[2]->steerAngle(), 0);
    // DeltaAngle gives the shortest signed turn, so passing 360 does no harm: from 350 to 10 is
    // 20.
    float turned = Mathf::DeltaAngle(yaw, Yaw(car->transform()));
    EXPECT_GT(turned, 10);  // positive steering turns right
}

TEST_F(CarTest, ParkedOnASlopeWithTheHandBrakeStaysPut) {
    const float angle = 25;
    // The ramp begins at z = -30 and rises towards positive z.
    content::BuildRamp({0, 0, -30}, {0, 0, 1}, angle, 80, 20);
    float a = angle * Mathf::Deg2Rad;
    // A point 20 m up the ramp: for 25 degrees y is about 8.45 and z about -11.87. The negative
    // pitch turns the nose uphill, to match the surface.
    VehicleController* car = Car(Vector3(0, -30 * 0 + std::sin(a) * 20, -30 + std::cos(a) * 20),
                                 Quaternion::AngleAxis(-angle, Vector3::right()));
    // Set before the first step, so the car does not roll while it settles.
    car->input.handbrake = 1;
    Seconds(1.5);
    Vector3 start = car->transform()->position();
    float fastest = 0;
    for (int i = 0; i < 500; ++i) {
        Steps(1);
        // The top speed catches trembling on the spot, which the distance between start and end
        // would miss.
        fastest = std::max(fastest, car->speed());
    }
    EXPECT_LT(Vector3::Distance(start, car->transform()->position()), 0.005f);
    EXPECT_LT(fastest, 0.005f);

    // Released, it rolls down.
    car->input.handbrake = 0;
    Seconds(3);
    // The nose points uphill, so rolling down is a negative forward speed.
    EXPECT_LT(car->forwardSpeed(), -1);
}

TEST_F(CarTest, FrozenCarGetsNoForces) {
    Ground();
    VehicleController* car = Car({0, 0.5f, 0});
    // Frozen before any step has run, so gravity has not moved the car yet and the position can be
    // compared exactly.
    car->rigidbody()->SetIsKinematic(true);
    car->engine.Start();
    car->input.vertical = 1;
    Vector3 start = car->transform()->position();
    Seconds(2);
    EXPECT_EQ(car->transform()->position(), start);
    for (WheelController* w : car->wheels()) {
        // Even with the engine started and full throttle the wheels must not turn or report
        // contact.
        EXPECT_EQ(w->rpm(), 0);
        EXPECT_FALSE(w->isGrounded());
    }
}

TEST_F(CarTest, SpinningWheelsPushALooseBoardBack) {
    Ground();
    // A slippery 300 kg board under the front wheels.
    GameObject* board = GameObject::Create("Board");
    // The board is 0.1 m thick, so its centre at 0.05 puts it flat on the ground with its top at
    // 0.1, the height at which the car is placed. It reaches from z = 0.55 to 2.15, under the
    // front axle only.
    board->transform()->SetPosition({0, 0.05f, 1.35f});
    auto* box = board->AddComponent<BoxCollider>();
    box->SetSize({3, 0.1f, 1.6f});
    // Zero friction with the Minimum rule wins over whatever the ground has, so only the tyres can
    // move the board along.
    box->material().dynamicFriction = box->material().staticFriction = 0;
    box->material().frictionCombine = PhysicMaterialCombine::Minimum;
    board->AddComponent<Rigidbody>()->SetMass(300);
    VehicleController* car = Car({0, 0.1f, 0});
    car->axles[1].powerCoefficient = 0;  // front-wheel drive: only the board's wheels push
    Seconds(1);
    // Without this a car that missed the board would fail below for a misleading reason.
    ASSERT_EQ(car->wheels()[0]->wheelHit().gameObject(), board);
    car->engine.Start();
    Seconds(0.5);
    car->input.vertical = 1;
    Seconds(0.5);
    Rigidbody* rb = board->GetComponent<Rigidbody>();
    EXPECT_LT(rb->velocity().z, -0.5f);  // pushed backwards by the tyres
}

// --- trailer coupling ---

class TrailerTest : public CarTest {
  protected:
    VehicleController* car = nullptr;
    GameObject* trailer = nullptr;
    TrailerCoupling* coupling = nullptr;

    // The trailer is placed from the hitch position right after the car is built, then both get a
    // second to settle. Each test starts uncoupled, with the coupling in reach.
    void SetUp() override {
        Ground();
        car = Car();
        // A 600 kg box behind the car whose coupling point sits `gap` metres behind the hitch.
        Place(0.3f);
        Seconds(1);
    }
    void Place(float gap) {
        Vector3 hitch = car->HitchWorldPosition();
        trailer = GameObject::Create("Trailer");
        trailer->tag = "Trailer";
        // The coupling point lies 2.2 m ahead of the trailer's origin, so taking off gap + 2.2
        // leaves it exactly gap metres behind the hitch. The box reaches only 1.5 m forward, so
        // the point sits clear of it.
        trailer->transform()->SetPosition({0, hitch.y, hitch.z - gap - 2.2f});
        trailer->AddComponent<BoxCollider>()->SetSize({1.8f, 0.6f, 3});
        auto* rb = trailer->AddComponent<Rigidbody>();
        rb->SetMass(600);
        rb->SetIsKinematic(true);  // parked trailers stand frozen until coupled
        coupling = trailer->AddComponent<TrailerCoupling>();
        coupling->localPosition = {0, 0, 2.2f};
    }
};

TEST_F(TrailerTest, CouplesOnlyWhileTheFlagIsSetAndTheCouplingIsInReach) {
    // In reach but with the flag down, nothing may couple.
    Steps(5);
    EXPECT_FALSE(car->trailerAttached());
    car->input.trailerAttachDetach = true;
    Steps(1);
    ASSERT_TRUE(car->trailerAttached());
    EXPECT_EQ(car->attachedTrailer(), coupling);
    EXPECT_EQ(coupling->towedBy(), car);
    auto* joint = trailer->GetComponent<ConfigurableJoint>();
    ASSERT_NE(joint, nullptr);  // the joint is a component of the trailer
    EXPECT_EQ(joint->connectedBody(), car->rigidbody());
    EXPECT_EQ(coupling->joint(), joint);
}

TEST_F(TrailerTest, ACoupledTrailerFollowsTheCar) {
    car->input.trailerAttachDetach = true;
    Steps(1);
    // Freed only once the joint holds it. A kinematic trailer would act as an anchor for the car.
    trailer->GetComponent<Rigidbody>()->SetIsKinematic(false);
    car->engine.Start();
    Seconds(1);
    car->input.vertical = 1;
    Seconds(4);
    EXPECT_GT(car->speedKmh(), 20);
    EXPECT_TRUE(car->trailerAttached());
    // The joint has to keep both points within 5 cm of each other while the car pulls.
    EXPECT_LT(Vector3::Distance(car->HitchWorldPosition(), coupling->WorldPosition()), 0.05f);
}

TEST_F(TrailerTest, TogglingTheFlagUncouplesAndSettingItAgainRecouples) {
    car->input.trailerAttachDetach = true;
    Steps(1);
    ASSERT_TRUE(car->trailerAttached());
    car->input.trailerAttachDetach = false;
    Steps(1);
    // Both sides must forget each other within the step. The joint component is looked for only
    // after a further frame.
    EXPECT_FALSE(car->trailerAttached());
    EXPECT_EQ(coupling->towedBy(), nullptr);
    Frames(1);
    EXPECT_EQ(trailer->GetComponent<ConfigurableJoint>(), nullptr);
    car->input.trailerAttachDetach = true;
    Steps(1);
    EXPECT_TRUE(car->trailerAttached());
}

TEST_F(TrailerTest, RemovingTheJointFromOutsideFreesTheTrailer) {
    car->input.trailerAttachDetach = true;
    Steps(1);
    ASSERT_TRUE(car->trailerAttached());
    // The joint goes and the trailer is moved out of reach: it stays free although the flag is set.
    auto* joint = trailer->GetComponent<ConfigurableJoint>();
    Destroy(joint);
    Frames(1);
    // Three metres more than the starting gap. Without this move the flag, still set, would couple
    // the trailer again at once.
    trailer->transform()->Translate({0, 0, -3}, Space::World);
    Steps(2);
    EXPECT_FALSE(car->trailerAttached());
    EXPECT_EQ(car->attachedTrailer(), nullptr);
    EXPECT_EQ(coupling->towedBy(), nullptr);
    EXPECT_EQ(trailer->GetComponent<ConfigurableJoint>(), nullptr);

    // Back within reach with the flag still set, it is coupled again by a new joint.
    trailer->transform()->Translate({0, 0, 3}, Space::World);
    // Coupling depends on the flag's level, not on its change: it was never lowered in this test.
    Steps(2);
    EXPECT_TRUE(car->trailerAttached());
}

TEST_F(TrailerTest, ACouplingOutOfReachWaitsUntilItComesClose) {
    // Replaces the trailer from SetUp, which would couple at once, with one that stands 2 m from
    // the hitch.
    Destroy(trailer);
    Frames(1);
    Place(2.0f);
    car->input.trailerAttachDetach = true;
    Seconds(1);
    EXPECT_FALSE(car->trailerAttached());
    // Back up to it: the flag is still set, so it couples as soon as it is within reach.
    car->engine.Start();
    Seconds(1);
    car->input.vertical = -0.3f;
    // Stops at the first coupled step, so the distance below is measured close to the moment of
    // coupling. The limit ends the loop if that never happens.
    for (int i = 0; i < 500 && !car->trailerAttached(); ++i) Steps(1);
    EXPECT_TRUE(car->trailerAttached());
    // The extra 5 cm allow for movement within the step that coupled them.
    EXPECT_LE(Vector3::Distance(car->HitchWorldPosition(), coupling->WorldPosition()),
              car->trailer.attachDistance + 0.05f);
}

/*
 * Connects the vehicle model to the physics world and manages the trailer hitch. Before each
 * physics step, PhysicsStep steers the wheels, casts their rays, lets the gearbox interpret the
 * pedals and runs the model on snapshots of the bodies; the impulses gathered there go back to the
 * rigidbodies as forces. FixedUpdate separately watches the attach flag and creates or removes the
 * joint to a trailer. Car and coupling each hold references to the joint and to each other, which
 * Couple and Uncouple set and clear together.
 */
#include "engine/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/WheelController.h"

namespace engine {

namespace {

// The deepest sinkage in the preset table is Mud's 0.08 m, so this reach covers it; a deeper
// preset would need a longer one.
constexpr float kMaxSinkage = 0.1f;  // the rays reach this far below a wheel for soft ground

// The body as the model sees it: velocities, centre of mass, inverse mass and world inverse inertia.
// Kinematic bodies keep their velocity but take no impulses.
BodyState StateOf(const Rigidbody& rb) {
    BodyState s;
    s.velocity = rb.velocity();
    s.angularVelocity = rb.angularVelocity();
    s.centerOfMass = rb.worldCenterOfMass();
    if (rb.isKinematic() || rb.mass() <= 0) return s;
    s.inverseMass = 1 / rb.mass();
    // Rotates the inverse inertia into world space as the sum of axis · axisᵀ / inertia over the
    // body's own axes. For an unrotated body with 2000 about y, m[1][1] is 0.0005. An inertia of
    // zero gives an inverse of zero, so the body does not turn about that axis.
    Quaternion q = rb.rotation();
    Vector3 axes[3] = {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
    Vector3 i = rb.inertiaTensor();
    float inv[3] = {i.x > 0 ? 1 / i.x : 0, i.y > 0 ? 1 / i.y : 0, i.z > 0 ? 1 / i.z : 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += axes[k][r] * inv[k] * axes[k][c];
            s.inverseInertia.m[r][c] = sum;
        }
    return s;
}

// A function-local static is constructed on first use, so a coupling can register whatever the
// initialisation order of other globals.
std::vector<Ref<TrailerCoupling>>& CouplingRegistry() {
    static std::vector<Ref<TrailerCoupling>> list;
    return list;
}

// A moving body under one or more wheels, shared by them for the step.
struct GroundBody {
    Rigidbody* rigidbody;
    BodyState state;
};

}  // namespace

// --- VehicleController ---

Rigidbody* VehicleController::rigidbody() const {
    return GetComponent<Rigidbody>();
}

void VehicleController::Awake() {
    CollectWheels();
}

void VehicleController::OnEnable() {
    Listen(PhysicsWorld::Current().beforeStep, [this](float dt) { PhysicsStep(dt); });
}

// The joint sits on the trailer's object, so it has to be removed explicitly when the car goes.
void VehicleController::OnDestroy() {
    Uncouple();
}

// Rebuilds the list from the axles, left wheel before right, leaving out missing ones. PhysicsStep
// repeats this each time, so changes to the axles take effect at the next step.
void VehicleController::CollectWheels() {
    wheels_.clear();
    for (Axle& a : axles) {
        if (WheelController* l = a.leftWheel.get()) {
            l->side = WheelSide::Left;
            wheels_.push_back(l);
        }
        if (WheelController* r = a.rightWheel.get()) {
            r->side = WheelSide::Right;
            wheels_.push_back(r);
        }
    }
    for (WheelController* w : wheels_) w->vehicle_ = this;
}

Vector3 VehicleController::HitchWorldPosition() const {
    return transform()->TransformPoint(trailer.localPosition);
}

bool VehicleController::trailerAttached() const {
    ConfigurableJoint* j = joint_.get();
    return j && coupled_ && j->enabled();
}

TrailerCoupling* VehicleController::attachedTrailer() const {
    return trailerAttached() ? coupled_.get() : nullptr;
}

// Refreshes the wheel's mount, heading and contact for this step. The contact is cleared first, so
// a wheel whose ray finds nothing keeps no ground from the step before.
void VehicleController::CastWheel(WheelController& w) {
    Transform* t = w.transform();
    Vector3 up = t->up();
    w.mountPoint = t->position();
    w.up = up;
    w.heading = Quaternion::AngleAxis(w.steerAngle_, up) * t->forward();
    w.contact = {};
    w.hit_ = WheelHit{};

    Rigidbody* own = rigidbody();
    float reach = std::max(0.01f, w.spring.maxLength) + w.radius + kMaxSinkage;
    // All hits are needed because the ray can start inside or pass through the car's own
    // colliders, which are skipped. The first remaining hit is taken as the ground, which relies
    // on the hits being ordered nearest first.
    for (const RaycastHit& h :
         Physics::RaycastAll(Ray(w.mountPoint, -up), reach, Physics::kDefaultRaycastLayers,
                             QueryTriggerInteraction::Ignore)) {
        if (!h.collider || h.collider->attachedRigidbody() == own) continue;
        w.contact.valid = true;
        w.contact.point = h.point;
        w.contact.normal = h.normal;
        w.contact.distance = h.distance;
        w.hit_.point = h.point;
        w.hit_.normal = h.normal;
        w.hit_.distance = h.distance;
        w.hit_.textureCoord = h.textureCoord;
        w.hit_.collider = h.collider;
        break;
    }
}

void VehicleController::PhysicsStep(float dt) {
    Rigidbody* rb = rigidbody();
    // A dt of zero must not get through, as the impulses are divided by it below.
    if (!rb || !isActiveAndEnabled() || dt <= 0) return;
    CollectWheels();

    Transform* t = transform();
    Vector3 velocity = rb->velocity();
    speed_ = velocity.magnitude();
    forwardSpeed_ = Vector3::Dot(velocity, t->forward());
    // A kinematic car is moved from outside: its speeds are still reported, but the wheels are
    // zeroed and neither steering nor drivetrain advances.
    if (rb->isKinematic()) {
        for (WheelController* w : wheels_) {
            w->angularVelocity = 0;
            w->grounded = false;
            w->load = 0;
        }
        return;
    }

    float target = std::clamp(input.horizontal, -1.0f, 1.0f) * steering.maxSteerAngle;
    // Limits how far the steering moves in one step. At 60 degrees per second and a dt of 0.02
    // that is 1.2 degrees, so reaching 30 degrees from the centre takes 25 steps.
    float turn = steering.degreesPerSecond * dt;
    steerAngle_ += std::clamp(target - steerAngle_, -turn, turn);
    for (Axle& a : axles)
        for (WheelController* w : {a.leftWheel.get(), a.rightWheel.get()})
            if (w) w->steerAngle_ = steerAngle_ * a.steerCoefficient;

    // Rays, and the moving bodies they found (a trailer, a crate): each gets one shared state.
    std::vector<GroundBody> grounds;
    // The wheels keep pointers into this vector, so it must not reallocate while it grows. There
    // is at most one entry per wheel, which makes this capacity sufficient.
    grounds.reserve(wheels_.size());
    for (WheelController* w : wheels_) {
        CastWheel(*w);
        Collider* c = w->hit_.collider.get();
        Rigidbody* body = c ? c->attachedRigidbody() : nullptr;
        if (!body) continue;
        // Wheels on the same body share one state, so their impulses add up in one place and are
        // applied once.
        auto it = std::find_if(grounds.begin(), grounds.end(),
                               [&](const GroundBody& g) { return g.rigidbody == body; });
        if (it == grounds.end()) {
            grounds.push_back({body, StateOf(*body)});
            it = grounds.end() - 1;
        }
        w->contact.body = &it->state;
    }

    Vector3 gravity = rb->useGravity() ? PhysicsWorld::Current().gravity() : Vector3::zero();
    // Done once, on the first step that has wheels, and only for wheels without a load of their
    // own. A 1200 kg car on four wheels at 9.81 m/s² gets 2943 N each. The minimum of 1 keeps the
    // share positive when gravity is off.
    if (!nominalLoadSet_ && !wheels_.empty()) {
        float share = rb->mass() * std::max(1.0f, gravity.magnitude()) / static_cast<float>(wheels_.size());
        for (WheelController* w : wheels_)
            if (w->nominalLoad <= 0) w->nominalLoad = share;
        nominalLoadSet_ = true;
    }

    VehicleParts parts;
    parts.engine = &engine;
    parts.clutch = &clutch;
    parts.transmission = &transmission;
    parts.brakes = &brakes;
    // An axle enters the model only with both wheels, so axle i always has its left wheel at 2i
    // and its right wheel at 2i + 1.
    for (Axle& a : axles)
        if (a.leftWheel && a.rightWheel) {
            parts.axles.push_back(&a);
            parts.wheels.push_back(a.leftWheel.get());
            parts.wheels.push_back(a.rightWheel.get());
        }
    parts.dragArea = std::max(0.0f, dragCoefficient) * std::max(0.0f, frontalArea);

    // The gear and pedals are settled before the model runs, from the speed at the start of the
    // step and the clutch as the last step left it.
    float gearbox = VehicleDynamics::ShiftRPM(parts, forwardSpeed_);
    auto pedals =
        transmission.Automatic(input.vertical, forwardSpeed_, gearbox, clutch.engagement() > 0.95f, dt);
    StepInput in;
    in.throttle = pedals.throttle;
    in.brake = pedals.brake;
    in.handbrake = std::clamp(input.handbrake, 0.0f, 1.0f);

    BodyState chassis = StateOf(*rb);
    model_.substeps = std::max(1, substeps);
    model_.Step(parts, chassis, gravity, dt, in);

    // The model returns impulses for the whole step; divided by dt they become the constant force
    // with the same effect. An impulse of 60 N·s over 0.02 s is a force of 3000 N.
    rb->AddForce(chassis.impulse / dt);
    rb->AddTorque(chassis.angularImpulse / dt);
    // The ground bodies receive their side of the contact, so a trailer or crate under a wheel is
    // pushed in turn.
    for (GroundBody& g : grounds) {
        if (!g.state.dynamic()) continue;
        g.rigidbody->AddForce(g.state.impulse / dt);
        g.rigidbody->AddTorque(g.state.angularImpulse / dt);
    }

    for (WheelController* w : wheels_) {
        // Completes the public hit with what only the model knows; SkidmarkGenerator takes the
        // sideways direction of its bands from here.
        w->hit_.force = w->load;
        w->hit_.forwardDir = w->contactForward;
        w->hit_.sidewaysDir = w->contactSide;
        w->contact.body = nullptr;  // the shared states end with this step
    }
}

void VehicleController::FixedUpdate() {
    UpdateTrailer();
}

void VehicleController::UpdateTrailer() {
    if (coupled_ && !joint_) {
        // The joint was removed from outside: the trailer is free.
        if (TrailerCoupling* c = coupled_.get()) c->car_.reset();
        coupled_.reset();
    }
    if (trailerAttached()) {
        // The flag is compared with its value at coupling time, so a change releases the trailer
        // while a steady value holds it.
        if (input.trailerAttachDetach != flagAtCoupling_) Uncouple();
        return;
    }
    if (!input.trailerAttachDetach) return;
    Rigidbody* own = rigidbody();
    Vector3 hitch = HitchWorldPosition();
    TrailerCoupling* best = nullptr;
    // Starts as the permitted range and shrinks to the closest candidate so far. A coupling
    // exactly at attachDistance still counts; the car's own couplings and those already joined are
    // passed over.
    float bestDistance = trailer.attachDistance;
    for (TrailerCoupling* c : TrailerCoupling::Active()) {
        Rigidbody* body = c->rigidbody();
        if (!body || body == own || c->joint()) continue;
        float d = Vector3::Distance(c->WorldPosition(), hitch);
        if (d <= bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    if (best) Couple(*best);
}

// Expects both sides to be free, which UpdateTrailer checks before calling; without a rigidbody on
// either side nothing happens.
void VehicleController::Couple(TrailerCoupling& coupling) {
    Rigidbody* body = coupling.rigidbody();
    Rigidbody* own = rigidbody();
    if (!body || !own) return;
    auto* joint = body->gameObject()->AddComponent<ConfigurableJoint>();
    joint->SetConnectedBody(own);
    // The coupling may sit on a child of the trailer's body, so its position is converted into the
    // body's space.
    joint->SetAnchor(body->transform()->InverseTransformPoint(coupling.WorldPosition()));
    // With automatic configuration off, the hitch point set next stays the target. The locked
    // linear axes then draw together whatever gap was left within attachDistance.
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedAnchor(trailer.localPosition);
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularXMotion(ConfigurableJointMotion::Limited);  // pitch over crests and dips
    joint->SetAngularXLimits(-40, 40);
    joint->SetAngularYMotion(ConfigurableJointMotion::Limited);  // turning
    joint->SetAngularYLimit(80);
    joint->SetAngularZMotion(ConfigurableJointMotion::Limited);  // roll
    joint->SetAngularZLimit(30);
    joint->SetBreakForce(trailer.breakForce);
    // A trailer at rest may be asleep and has to be woken to follow the car.
    body->WakeUp();
    joint_ = joint;
    coupled_ = &coupling;
    coupling.joint_ = joint;
    coupling.car_ = this;
    flagAtCoupling_ = input.trailerAttachDetach;
}

void VehicleController::Uncouple() {
    if (ConfigurableJoint* j = joint_.get()) {
        // Disabled before being destroyed, so the joint stops holding the trailer regardless of
        // when the destruction takes effect.
        j->SetEnabled(false);
        Destroy(j);
    }
    if (TrailerCoupling* c = coupled_.get()) {
        c->joint_.reset();
        c->car_.reset();
    }
    joint_.reset();
    coupled_.reset();
}

// --- TrailerCoupling ---

Vector3 TrailerCoupling::WorldPosition() const {
    return transform()->TransformPoint(localPosition);
}

Rigidbody* TrailerCoupling::rigidbody() const {
    return GetComponentInParent<Rigidbody>();
}

ConfigurableJoint* TrailerCoupling::joint() const {
    return joint_.get();
}

// The joint decides: once it is gone the result is null, even if car_ has not been cleared yet.
VehicleController* TrailerCoupling::towedBy() const {
    return joint_ ? car_.get() : nullptr;
}

void TrailerCoupling::OnEnable() {
    CouplingRegistry().emplace_back(this);
}

// Removes this coupling and any dead references. It only takes the coupling out of the search; an
// existing joint stays in place.
void TrailerCoupling::OnDisable() {
    auto& list = CouplingRegistry();
    std::erase_if(list, [this](const Ref<TrailerCoupling>& r) { return !r || r.get() == this; });
}

// Drops dead references first, so the returned pointers are non-null. The result is a copy, so
// later changes to the registry do not disturb a caller's loop.
std::vector<TrailerCoupling*> TrailerCoupling::Active() {
    auto& list = CouplingRegistry();
    std::erase_if(list, [](const Ref<TrailerCoupling>& r) { return !r; });
    std::vector<TrailerCoupling*> out;
    for (auto& r : list) out.push_back(r.get());
    return out;
}

}  // namespace engine

/*
 * Keeps a body's settings in its own fields and applies them to a Bullet body held in the state it
 * shares with PhysicsWorld. Enabling registers the component with the world, disabling takes it
 * out. Setters store their value, clamped where a limit applies, and then mostly notify the world
 * through Pushed. Velocity, pose and force calls go through Live, which flushes pending changes
 * before handing out the Bullet body. When Live gives null, getters fall back on the fields or the
 * transform, and forces are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_internal;

namespace {
// The simulated body when it is in the world (changes flushed first).
btRigidBody* Live(const std::unique_ptr<BodyState>& st) {
    // A zero seq means the body is not registered with the world.
    if (!st || !st->seq) return nullptr;
    // Called for its flush, which may build or replace the body, so inBullet and body are read
    // only afterwards.
    if (auto* w = PhysicsWorld::Find()) w->bulletWorld();
    return st->inBullet ? st->body.get() : nullptr;
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Still registered here means the world holds a raw pointer to this object, which must go
    // first. Find is used so that teardown never creates a world.
    if (state_ && state_->seq)
        if (auto* w = PhysicsWorld::Find()) w->RemoveBody(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Current().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Find()) w->RemoveBody(this);
}

void Rigidbody::Pushed() {
    // Without a Bullet body there is nothing to update, and the setting simply stays in its field.
    if (auto* w = PhysicsWorld::Find(); w && state_ && state_->body) w->BodyFlagsChanged(this);
}

void Rigidbody::SetMass(float kilograms) {
    // The floor keeps the inverse mass finite. Zero, negative and NaN inputs all end up as 1e-7,
    // since std::max returns its first argument when the comparison fails.
    mass_ = std::max(1e-7f, kilograms);
    Pushed();
}

void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(0.0f, drag);
    Pushed();
}

void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    Pushed();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    Pushed();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // Setting the same value again must not clear the velocities below.
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (kinematic) velocity_ = angularVelocity_ = Vector3();
    Pushed();
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation mode) {
    interpolation_ = mode;
}

void Rigidbody::SetConstraints(int freezeFlags) {
    constraints_ = freezeFlags;
    Pushed();
}

void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    maxAngularVelocity_ = std::max(0.0f, radiansPerSecond);
}

void Rigidbody::SetSleepThreshold(float threshold) {
    sleepThreshold_ = std::max(0.0f, threshold);
    Pushed();
}

Vector3 Rigidbody::centerOfMass() const {
    // A centre set by hand wins, registered or not. An unregistered body without one reports zero.
    if (customCenterOfMass_ || !state_ || !state_->seq)
        return customCenterOfMass_ ? centerOfMass_ : Vector3();
    // Only the flush matters here: it brings com up to date with collider changes.
    Live(state_);
    return state_->com;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    // Bullet puts a body's origin at its centre of mass, so a new centre shifts that origin and
    // takes a different route from Pushed.
    if (auto* w = PhysicsWorld::Find()) w->BodyMassChanged(this);
}

void Rigidbody::ResetCenterOfMass() {
    customCenterOfMass_ = false;
    if (auto* w = PhysicsWorld::Find()) w->BodyMassChanged(this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = Live(state_)) return FromBt(b->getCenterOfMassPosition());
    return transform()->TransformPoint(centerOfMass());
}

Vector3 Rigidbody::inertiaTensor() const {
    if (customInertia_) return inertia_;
    if (!state_ || !state_->seq) return inertia_;
    Live(state_);
    // Stored per kilogram, so a mass change needs no new calculation: 0.4 per kg on an axis at 5
    // kg gives 2.
    return state_->inertiaPerKg * mass_;
}

void Rigidbody::SetInertiaTensor(const Vector3& diagonal) {
    customInertia_ = true;
    inertia_ = Vector3::Max(diagonal, {1e-7f, 1e-7f, 1e-7f});
    Pushed();
}

void Rigidbody::ResetInertiaTensor() {
    customInertia_ = false;
    Pushed();
}

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = Live(state_)) return FromBt(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    // Stored even while the body is live, so the value is also there when no Bullet body can take
    // it.
    velocity_ = v;
    if (btRigidBody* b = Live(state_)) {
        b->setLinearVelocity(ToBt(v));
        // Setting a velocity does not wake a Bullet body, and a sleeping one would not move.
        b->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = Live(state_)) return FromBt(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (btRigidBody* b = Live(state_)) {
        b->setAngularVelocity(ToBt(w));
        b->activate(true);
    }
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    if (btRigidBody* b = Live(state_))
        return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
    return velocity_;
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
    return GetPointVelocity(transform()->TransformPoint(localPoint));
}

Vector3 Rigidbody::position() const {
    if (btRigidBody* b = Live(state_)) {
        const btTransform& T = b->getWorldTransform();
        // Bullet's origin is the centre of mass, so the rotated offset is taken off to get the
        // object's position. With com (0, 1, 0), a quarter turn about z and origin (3, 5, 0), the
        // offset is (-1, 0, 0) and the result (4, 5, 0).
        return FromBt(T.getOrigin()) - FromBt(T.getRotation()) * state_->com;
    }
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    if (btRigidBody* b = Live(state_)) return FromBt(b->getWorldTransform().getRotation());
    return transform()->rotation();
}

void Rigidbody::SetPosition(const Vector3& p) {
    transform()->SetPosition(p);
    if (auto* w = PhysicsWorld::Find(); w && state_ && state_->seq) w->BodyTeleported(this);
}

void Rigidbody::SetRotation(const Quaternion& q) {
    transform()->SetRotation(Quaternion::Normalize(q));
    if (auto* w = PhysicsWorld::Find(); w && state_ && state_->seq) w->BodyTeleported(this);
}

void Rigidbody::MovePosition(const Vector3& p) {
    // No step will pick up a target for an unregistered body, so the transform moves at once.
    if (!state_ || !state_->seq) {
        transform()->SetPosition(p);
        return;
    }
    // Only recorded here. A second call before the step replaces the first target, and rotation
    // has its own flag, so either can be moved alone.
    state_->hasMovePos = true;
    state_->movePos = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!state_ || !state_->seq) {
        transform()->SetRotation(Quaternion::Normalize(q));
        return;
    }
    state_->hasMoveRot = true;
    state_->moveRot = Quaternion::Normalize(q);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* b = Live(state_);
    // A zero force returns early so that it does not wake a sleeping body.
    if (!b || isKinematic_ || force == Vector3::zero()) return;
    btVector3 f = ToBt(force);
    // Forces act over the step, impulses change velocity at once. For 10 along a free axis, 2 kg
    // and a 0.02 s step, the speed gained is 0.1 for Force, 0.2 for Acceleration, 5 for Impulse
    // and 10 for VelocityChange.
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            b->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(f * mass_);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* b = Live(state_);
    if (!b || isKinematic_ || torque == Vector3::zero()) return;
    btVector3 t = ToBt(torque);
    // Acceleration and velocity change ignore the inertia: scale by it.
    btMatrix3x3 inertia = b->getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Bullet multiplies by the inverse inertia, which cancels this factor: asking for 3
            // with inertia 2 applies torque 6 and yields 3.
            b->applyTorque(inertia * t);
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b->applyTorqueImpulse(inertia * t);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    AddTorque(rotation() * localTorque, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    btRigidBody* b = Live(state_);
    if (!b || isKinematic_ || force == Vector3::zero()) return;
    btVector3 f = ToBt(force);
    // Bullet expects the lever arm from the centre of mass. A force (10, 0, 0) at arm (0, 1, 0)
    // also gives torque (0, 0, -10).
    btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            // Only the mass is cancelled, so the resulting spin still depends on the inertia.
            b->applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            b->applyImpulse(f * mass_, rel);
            break;
    }
    b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = Live(state_);
    // A body that is merely about to fall asleep counts as awake, and so does one that is not in
    // the world.
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    btRigidBody* b = Live(state_);
    if (!b || isKinematic_) return;
    // Cleared first, or the body would carry on with its old motion when woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    // The plain setter leaves a body alone when its deactivation is disabled, while the forced one
    // always takes effect.
    b->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = Live(state_)) b->activate(true);
}

btRigidBody* Rigidbody::bulletBody() const {
    return Live(state_);
}

}  // namespace engine

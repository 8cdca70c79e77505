/*
 * Turns joint settings into Bullet constraints and keeps them current while the simulation runs.
 * Enabling a joint registers it with the physics world; disabling or destroying it takes it out
 * again. Settings then travel two ways: anchors, axes, the connected body, break force and
 * collision flag go through Rebuild(), while spring values and motion limits are pushed into the
 * existing constraint by UpdateConstraint. CreateConstraint calls UpdateConstraint itself, so a
 * new constraint starts with the current values.
 */
#include "engine/physics/Joint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_internal;

// Defined here because the header only forward declares JointState, and the unique_ptr member
// needs the complete type.
Joint::Joint() = default;

Joint::~Joint() {
    // A zero seq counts as not registered, here and in activeConstraint(). Find() may return null,
    // so a joint can also be destroyed when there is no world.
    if (state_ && state_->seq)
        if (auto* w = PhysicsWorld::Find()) w->RemoveJoint(this);
}

void Joint::OnEnable() {
    PhysicsWorld::Current().AddJoint(this);
}

void Joint::OnDisable() {
    if (auto* w = PhysicsWorld::Find()) w->RemoveJoint(this);
}

// Setters store their value before calling this, so the world finds the new setting when it
// handles the change. With no world nothing is done and the value simply waits in the field.
void Joint::Rebuild() {
    if (auto* w = PhysicsWorld::Find()) w->JointChanged(this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Rebuild();
}

void Joint::SetAnchor(const Vector3& local) {
    anchor_ = local;
    Rebuild();
}

void Joint::SetConnectedAnchor(const Vector3& p) {
    connectedAnchor_ = p;
    Rebuild();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
    autoConfigureConnectedAnchor_ = on;
    Rebuild();
}

void Joint::SetBreakForce(float newtons) {
    breakForce_ = newtons;
    Rebuild();
}

void Joint::SetEnableCollision(bool on) {
    enableCollision_ = on;
    Rebuild();
}

bool Joint::isActive() const {
    return activeConstraint() != nullptr;
}

btTypedConstraint* Joint::activeConstraint() const {
    if (!state_ || !state_->seq) return nullptr;
    // The result of bulletWorld() is not used, but inBullet and the constraint are read only after
    // this call, so keep the order.
    if (auto* w = PhysicsWorld::Find()) w->bulletWorld();
    return state_->inBullet ? state_->constraint.get() : nullptr;
}

// ---------------------------------------------------------------- spring joint

namespace {

// One row along the line between the anchors, active only outside [min, max]. Soft as an
// implicit spring-damper: impulse = -(C' + k/(c + h k) C) / (J M^-1 J' + 1/(h (c + h k))).
class SpringRangeConstraint : public btTypedConstraint {
public:
    // The pivots are in each body's centre-of-mass frame. MAX_CONSTRAINT_TYPE is the end of
    // Bullet's list, so the type matches none of its built-in constraints.
    SpringRangeConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), pivotA_(pivotA), pivotB_(pivotB) {}

    float spring = 0, damper = 0, minDistance = 0, maxDistance = 0;

    float Distance() const { return float((WorldA() - WorldB()).length()); }

    // Decides per step whether the row exists. With a range of 1 to 3, a distance of 2 or exactly
    // 3 gives no row and the bodies move freely; 3.5 or 0.5 gives one.
    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = 0;
        info->nub = 0;
        // With both at zero, soft in getInfo2 would be zero and would be divided by.
        if (spring <= 0 && damper <= 0) return;
        float d = Distance();
        if (d > maxDistance || d < minDistance) {
            info->m_numConstraintRows = 1;
            info->nub = 0;
        }
    }

    void getInfo2(btConstraintInfo2* info) override {
        btVector3 pa = WorldA(), pb = WorldB();
        btVector3 line = pa - pb;
        btScalar d = line.length();
        // Coinciding anchors have no direction between them, and the division below needs one.
        if (d < btScalar(1e-6)) return;
        btVector3 n = line / d;
        btVector3 ra = pa - m_rbA.getCenterOfMassPosition();
        btVector3 rb = pb - m_rbB.getCenterOfMassPosition();
        btVector3 raxn = ra.cross(n), rbxn = rb.cross(n);
        // Together these make the row's velocity the rate at which the distance grows: n points
        // from B to A, so positive means separating. The angular parts add the motion of anchors
        // that lie off the centres of mass.
        for (int i = 0; i < 3; ++i) {
            info->m_J1linearAxis[i] = n[i];
            info->m_J1angularAxis[i] = raxn[i];
            info->m_J2linearAxis[i] = -n[i];
            info->m_J2angularAxis[i] = -rbxn[i];
        }
        bool stretched = d > maxDistance;
        btScalar error = d - (stretched ? maxDistance : minDistance);
        btScalar h = 1 / info->fps;
        btScalar k = btScalar(spring), c = btScalar(damper);
        // Worked through with k = 10, c = 0.2, h = 0.02 and an error of 2: soft is 0.4, gamma is
        // 125 and the target velocity is -(10 / 0.4) * 2 = -50, which closes the gap. Bullet's fps
        // is the inverse of the time step.
        btScalar soft = c + h * k;
        // Effective inverse mass along the row.
        btScalar invMass = m_rbA.getInvMass() + m_rbB.getInvMass() +
                           raxn.dot(m_rbA.getInvInertiaTensorWorld() * raxn) +
                           rbxn.dot(m_rbB.getInvInertiaTensorWorld() * rbxn);
        if (invMass <= 0) return;
        btScalar gamma = 1 / (h * soft);
        // Bullet scales the row's cfm by the row's mass itself (the impulse is m (v* - Jv) / (1 + cfm m)), so
        // the softness goes in as it is; divided by the inverse mass it made heavy bodies all but ignore the
        // spring.
        info->cfm[0] = gamma;
        info->m_constraintError[0] = -(k / soft) * error;
        // The impulse may only pull when stretched and only push when too close. Without these
        // bounds the damper could hold back bodies already returning to the range.
        info->m_lowerLimit[0] = stretched ? -SIMD_INFINITY : 0;
        info->m_upperLimit[0] = stretched ? 0 : SIMD_INFINITY;
    }

    // Pure virtual in btTypedConstraint, so both must exist; the parameters are set through the
    // public fields instead.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    btVector3 WorldA() const { return m_rbA.getCenterOfMassTransform() * pivotA_; }
    btVector3 WorldB() const { return m_rbB.getCenterOfMassTransform() * pivotB_; }
    btVector3 pivotA_, pivotB_;
};

}  // namespace

std::unique_ptr<btTypedConstraint> SpringJoint::CreateConstraint(btRigidBody& a, btRigidBody& b,
                                                                 const Frames& f) {
    // The constraint's own fields start at zero, which would open no row, so the joint's values
    // are copied in before it is handed over.
    auto c = std::make_unique<SpringRangeConstraint>(a, b, ToBt(f.pivotA), ToBt(f.pivotB));
    UpdateConstraint(*c, 0);
    return c;
}

void SpringJoint::UpdateConstraint(btTypedConstraint& c, float) {
    // The cast relies on CreateConstraint above being what made this constraint.
    auto& s = static_cast<SpringRangeConstraint&>(c);
    bool wake = s.spring != spring_ || s.damper != damper_ || s.minDistance != minDistance_ ||
                s.maxDistance != maxDistance_;
    s.spring = spring_;
    s.damper = damper_;
    // Keeps the range ordered, with the maximum winning: a minimum of 5 and a maximum of 3 are
    // stored as 3 and 3.
    s.minDistance = std::min(minDistance_, maxDistance_);
    s.maxDistance = maxDistance_;
    if (wake) {
        c.getRigidBodyA().activate(true);
        c.getRigidBodyB().activate(true);
    }
}

// Measured from the bodies' Bullet transforms, and also while the distance is inside the slack
// range.
float SpringJoint::currentDistance() const {
    btTypedConstraint* c = activeConstraint();
    return c ? static_cast<const SpringRangeConstraint*>(c)->Distance() : 0;
}

// ---------------------------------------------------------------- configurable joint

Quaternion ConfigurableJoint::JointAxes() const {
    // Builds perpendicular axes even from unusable input. With axis (0,1,0) and the default
    // secondary axis (0,1,0), both the secondary axis and up project to zero, so forward gives y =
    // (0,0,1) and z = (1,0,0).
    Vector3 x = axis_.normalized();
    if (x == Vector3::zero()) x = Vector3::right();
    Vector3 y = Vector3::ProjectOnPlane(secondaryAxis_, x).normalized();
    if (y == Vector3::zero()) y = Vector3::ProjectOnPlane(Vector3::up(), x).normalized();
    if (y == Vector3::zero()) y = Vector3::ProjectOnPlane(Vector3::forward(), x).normalized();
    // The rotation that takes (1,0,0) to x and (0,1,0) to y.
    Vector3 z = Vector3::Cross(x, y);
    return Quaternion::LookRotation(z, y);
}

void ConfigurableJoint::SetAxis(const Vector3& a) {
    axis_ = a;
    Rebuild();
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3& a) {
    secondaryAxis_ = a;
    Rebuild();
}

// Indices 0 to 2 are the linear axes and 3 to 5 the angular ones, an order UpdateConstraint
// depends on. The flag defers the work to the next update, so several changes cost one.
void ConfigurableJoint::SetMotion(int i, ConfigurableJointMotion m) {
    motion_[i] = m;
    limitsChanged_ = true;
}

void ConfigurableJoint::SetLinearLimit(float metres) {
    linearLimit_ = std::max(0.0f, metres);
    limitsChanged_ = true;
}

void ConfigurableJoint::SetAngularXLimits(float low, float high) {
    // Ordering the pair matters because low above high would mean free to Bullet. A call with
    // (200, -30) is stored as -30 to 177.
    lowAngularXLimit_ = std::clamp(std::min(low, high), -177.0f, 177.0f);
    highAngularXLimit_ = std::clamp(std::max(low, high), -177.0f, 177.0f);
    limitsChanged_ = true;
}

void ConfigurableJoint::SetAngularYLimit(float degrees) {
    // The sign is dropped, so -30 means 30 either way. Y is the middle axis of the RO_XYZ order,
    // whose angles become singular at 90 degrees, hence the cap of 89.
    angularYLimit_ = std::clamp(std::fabs(degrees), 0.0f, 89.0f);
    limitsChanged_ = true;
}

void ConfigurableJoint::SetAngularZLimit(float degrees) {
    angularZLimit_ = std::clamp(std::fabs(degrees), 0.0f, 177.0f);
    limitsChanged_ = true;
}

std::unique_ptr<btTypedConstraint> ConfigurableJoint::CreateConstraint(btRigidBody& a, btRigidBody& b,
                                                                       const Frames& f) {
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, ToBt(f.pivotA, f.rotationA),
                                                              ToBt(f.pivotB, f.rotationB), RO_XYZ);
    // The flag may already have been cleared for an earlier constraint; without setting it,
    // UpdateConstraint would return early and leave the new one without its limits.
    limitsChanged_ = true;
    UpdateConstraint(*c, 0);
    return c;
}

void ConfigurableJoint::UpdateConstraint(btTypedConstraint& c, float) {
    // Unchanged limits leave the bodies alone, so they can fall asleep.
    if (!limitsChanged_) return;
    limitsChanged_ = false;
    auto& d = static_cast<btGeneric6DofSpring2Constraint&>(c);
    // Per axis: locked (0..0), limited (low..high) or free (low above high).
    auto range = [](ConfigurableJointMotion m, float low, float high, float& lo, float& hi) {
        switch (m) {
            case ConfigurableJointMotion::Locked:
                lo = hi = 0;
                break;
            case ConfigurableJointMotion::Limited:
                lo = low;
                hi = high;
                break;
            case ConfigurableJointMotion::Free:
                lo = 1;
                hi = -1;
                break;
        }
    };
    btVector3 linLo, linHi, angLo, angHi;
    for (int i = 0; i < 3; ++i) {
        float lo = 0, hi = 0;
        range(motion_[i], -linearLimit_, linearLimit_, lo, hi);
        linLo[i] = lo;
        linHi[i] = hi;
    }
    const float toRad = Mathf::Deg2Rad;
    float angularLow[3] = {lowAngularXLimit_, -angularYLimit_, -angularZLimit_};
    float angularHigh[3] = {highAngularXLimit_, angularYLimit_, angularZLimit_};
    for (int i = 0; i < 3; ++i) {
        float lo = 0, hi = 0;
        // Bullet takes radians: a y limit of 30 degrees becomes about -0.524 to 0.524 when
        // limited. Locked and free ignore the angles.
        range(motion_[3 + i], angularLow[i] * toRad, angularHigh[i] * toRad, lo, hi);
        angLo[i] = lo;
        angHi[i] = hi;
    }
    d.setLinearLowerLimit(linLo);
    d.setLinearUpperLimit(linHi);
    d.setAngularLowerLimit(angLo);
    d.setAngularUpperLimit(angHi);
    // Sleeping bodies are not solved, so without waking them new limits would show no effect until
    // something else did.
    c.getRigidBodyA().activate(true);
    c.getRigidBodyB().activate(true);
}

}  // namespace engine

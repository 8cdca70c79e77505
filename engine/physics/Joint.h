#pragma once
// Joints tie the rigid body on their own object to a connected body, or to a fixed point in the world
// when there is none. A joint acts while it is enabled, its object is active and both bodies are in the
// world; destroying the joint (or its connected body) releases the bodies. The two bodies do not collide
// with each other unless enableCollision is set.
//
// anchor is in the joint object's local space; connectedAnchor in the connected body's local space, or a
// world point without a connected body. With autoConfigureConnectedAnchor (the default) the connected
// anchor is placed where the anchor is whenever the joint is set up.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Mathf.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

class btRigidBody;
class btTypedConstraint;

namespace engine {

class Rigidbody;
namespace physics_internal {
struct JointState;
}

class Joint : public Component {
public:
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(const Vector3& local);
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(const Vector3& p);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool on);
    // Force (newtons) at which the joint breaks and destroys itself; infinite by default.
    float breakForce() const { return breakForce_; }
    void SetBreakForce(float newtons);
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool on);

    // Whether the joint is acting now.
    bool isActive() const;

    void OnEnable() final;
    void OnDisable() final;

protected:
    Joint();
    // Anchors and joint axes in the centre-of-mass frames of the two bodies (b: the world when there is
    // no connected body). rotation turns the joint's axes (x = axis, y = secondary axis) into each frame.
    struct Frames {
        Vector3 pivotA, pivotB;
        Quaternion rotationA, rotationB;
    };
    virtual std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody& b,
                                                                const Frames& f) = 0;
    // Before every step while the joint acts: push live parameters into the constraint.
    virtual void UpdateConstraint(btTypedConstraint& c, float dt) {}
    // The joint's own axes in its object's local space.
    virtual Quaternion JointAxes() const { return Quaternion::identity(); }
    // A setting changed that needs the constraint made again.
    void Rebuild();
    // The constraint while the joint acts, else null.
    btTypedConstraint* activeConstraint() const;

private:
    friend class PhysicsWorld;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 connectedAnchor_;
    bool autoConfigureConnectedAnchor_ = true;
    float breakForce_ = Mathf::Infinity;
    bool enableCollision_ = false;
    std::unique_ptr<physics_internal::JointState> state_;
};

// Keeps the anchors between minDistance and maxDistance apart: outside that range a spring of the given
// strength (N/m) and damper (N s/m) pulls them back; inside it the joint does nothing (a slack cable).
// Solved implicitly, so stiff springs on light bodies stay stable.
class SpringJoint final : public Joint {
public:
    float spring() const { return spring_; }
    void SetSpring(float s) { spring_ = Mathf::Max(0.0f, s); }
    float damper() const { return damper_; }
    void SetDamper(float d) { damper_ = Mathf::Max(0.0f, d); }
    float minDistance() const { return minDistance_; }
    void SetMinDistance(float d) { minDistance_ = Mathf::Max(0.0f, d); }
    float maxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d) { maxDistance_ = Mathf::Max(0.0f, d); }
    // Anchor-to-anchor distance now (0 while the joint is not acting).
    float currentDistance() const;

protected:
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody& b,
                                                        const Frames& f) override;
    void UpdateConstraint(btTypedConstraint& c, float dt) override;

private:
    float spring_ = 10;
    float damper_ = 0.2f;
    float minDistance_ = 0;
    float maxDistance_ = 0;
};

enum class ConfigurableJointMotion { Locked, Limited, Free };

// Six degrees of freedom, each locked, limited or free, along the joint's axes (x = axis, y = secondary
// axis, z = their cross product). A trailer hitch is a ball joint: all three linear motions locked, the
// angular ones limited or free. Angular limits are in degrees; keep the y limit below 90.
class ConfigurableJoint final : public Joint {
public:
    Vector3 axis() const { return axis_; }
    void SetAxis(const Vector3& a);
    Vector3 secondaryAxis() const { return secondaryAxis_; }
    void SetSecondaryAxis(const Vector3& a);

    ConfigurableJointMotion xMotion() const { return motion_[0]; }
    ConfigurableJointMotion yMotion() const { return motion_[1]; }
    ConfigurableJointMotion zMotion() const { return motion_[2]; }
    ConfigurableJointMotion angularXMotion() const { return motion_[3]; }
    ConfigurableJointMotion angularYMotion() const { return motion_[4]; }
    ConfigurableJointMotion angularZMotion() const { return motion_[5]; }
    void SetXMotion(ConfigurableJointMotion m) { SetMotion(0, m); }
    void SetYMotion(ConfigurableJointMotion m) { SetMotion(1, m); }
    void SetZMotion(ConfigurableJointMotion m) { SetMotion(2, m); }
    void SetAngularXMotion(ConfigurableJointMotion m) { SetMotion(3, m); }
    void SetAngularYMotion(ConfigurableJointMotion m) { SetMotion(4, m); }
    void SetAngularZMotion(ConfigurableJointMotion m) { SetMotion(5, m); }

    // Metres either way for limited linear motions.
    float linearLimit() const { return linearLimit_; }
    void SetLinearLimit(float metres);
    float lowAngularXLimit() const { return lowAngularXLimit_; }
    float highAngularXLimit() const { return highAngularXLimit_; }
    void SetAngularXLimits(float low, float high);
    float angularYLimit() const { return angularYLimit_; }
    void SetAngularYLimit(float degrees);
    float angularZLimit() const { return angularZLimit_; }
    void SetAngularZLimit(float degrees);

protected:
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& a, btRigidBody& b,
                                                        const Frames& f) override;
    void UpdateConstraint(btTypedConstraint& c, float dt) override;
    Quaternion JointAxes() const override;

private:
    void SetMotion(int i, ConfigurableJointMotion m);

    Vector3 axis_{1, 0, 0};
    Vector3 secondaryAxis_{0, 1, 0};
    ConfigurableJointMotion motion_[6] = {ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
                                          ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
    float linearLimit_ = 0;
    float lowAngularXLimit_ = 0;
    float highAngularXLimit_ = 0;
    float angularYLimit_ = 0;
    float angularZLimit_ = 0;
    bool limitsChanged_ = true;
};

}  // namespace engine

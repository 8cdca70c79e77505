#pragma once
// A rigid body: the object's pose follows the simulation. Its shape is made of the solid colliders on its
// object and below it (up to another rigid body). Centre of mass and inertia come from those colliders
// (uniform density; each collider counts as its bounding box, a sphere as itself) unless set.
//
// Units: kilograms, metres, seconds; angular velocity in radians per second, in world space. Drag slows
// the body each step by the factor 1 - min(1, drag x step). The body sleeps after two seconds below the
// sleep threshold and wakes when touched, pushed or moved.
//
// Moving the transform teleports the body at the next step (velocity kept). A kinematic body is moved
// only by its transform, position/rotation or MovePosition/MoveRotation (which give it a velocity that
// pushes others); forces do not move it.
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

class btRigidBody;

namespace engine {

namespace physics_internal {
struct BodyState;
}

enum class ForceMode {
    Force,          // newtons, over the step
    Acceleration,   // metres per second squared, over the step, whatever the mass
    Impulse,        // newton seconds, at once
    VelocityChange  // metres per second, at once, whatever the mass
};

enum class RigidbodyInterpolation {
    None,
    // Between physics steps the transform shows the body between its last two poses (one step behind), so
    // it moves smoothly when frames do not line up with steps. The physics pose stays in position().
    Interpolate
};

// Axes (world) the solver may not move or turn the body along.
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 1,
    kFreezePositionY = 1 << 2,
    kFreezePositionZ = 1 << 3,
    kFreezeRotationX = 1 << 4,
    kFreezeRotationY = 1 << 5,
    kFreezeRotationZ = 1 << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    // At least 1e-7 kg.
    void SetMass(float kilograms);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    // Becoming kinematic stops the body (velocities zero); becoming dynamic wakes it.
    void SetIsKinematic(bool kinematic);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation mode);
    int constraints() const { return constraints_; }
    void SetConstraints(int freezeFlags);
    // Bodies never spin faster (radians per second; 7 by default).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radiansPerSecond);
    // Energy per kilogram (0.5 v^2) below which the body may fall asleep.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float threshold);

    // Centre of mass in the object's local space.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    // Back to the centre computed from the colliders.
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    // Diagonal of the inertia tensor about the centre of mass, in the object's axes (kg m^2).
    Vector3 inertiaTensor() const;
    void SetInertiaTensor(const Vector3& diagonal);
    void ResetInertiaTensor();

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    // The body's pose in the simulation (the transform may show an interpolated pose).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports the body and its transform now.
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    // Moves a kinematic body there over the next step (a dynamic one is teleported there at the step).
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
    // A force at a world point: pushes and turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // The simulation body, for the engine's own packages (null while the body is not in the world). Valid
    // until the next change of the body's colliders.
    btRigidBody* bulletBody() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void Pushed();

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    int constraints_ = kFreezeNone;
    float maxAngularVelocity_ = 7;
    float sleepThreshold_ = 0.005f;
    bool customCenterOfMass_ = false;
    bool customInertia_ = false;
    Vector3 centerOfMass_;
    Vector3 inertia_{1, 1, 1};
    // Kept while the body is out of the world.
    Vector3 velocity_, angularVelocity_;
    std::unique_ptr<physics_internal::BodyState> state_;
};

}  // namespace engine

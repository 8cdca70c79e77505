#pragma once
// Base of every collider component. A collider takes part in the physics world while it is enabled and
// its object is active. Solid colliders under a rigid body (on its object or below it, up to another
// rigid body) move with that body; colliders without one are static.
//
// Messages: when two colliders meet, the components of both objects (and of each side's rigid body
// object, when that is another object) get OnCollisionEnter/Stay/Exit or, when either collider is a
// trigger, OnTriggerEnter/Stay/Exit. They are gathered during the physics step and sent after it: first
// every exit, then every enter, then every stay, each group in the order the colliders were enabled.
// Collisions need a dynamic (non-kinematic) rigid body on one side, triggers any rigid body. As on the
// platform the game was written for, components that are disabled still get them; components on
// inactive objects do not. A collider that is disabled, or whose object is deactivated, leaves its
// pairs with an exit message; one that is destroyed leaves them silently.
#include <memory>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ray.h"
#include "engine/core/Vector3.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_internal {
struct ColliderState;
}

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // Null: the default material (friction 0.6, no bounce).
    const std::shared_ptr<PhysicMaterial>& sharedMaterial() const { return sharedMaterial_; }
    void SetSharedMaterial(std::shared_ptr<PhysicMaterial> material);
    // This collider's own material: a copy of the shared one (or of the default), made on first use.
    PhysicMaterial& material();

    // The rigid body this collider moves with, or null.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider; a zero box at the transform while it is not in the world.
    Bounds bounds() const;
    // Ray cast against this collider alone, whatever its layer or trigger flag.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    void OnEnable() final;
    void OnDisable() final;

protected:
    Collider();
    // The shape for the given world scale. offset and rotation place the shape's origin relative to the
    // transform (offset in the transform's rotated, unscaled frame).
    virtual std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale, Vector3& offset,
                                                          Quaternion& rotation) = 0;
    // A parameter changed: the shape is rebuilt before the next step or query.
    void ShapeChanged();
    // Placed at the transform's position, never turned, scaled or moved by a rigid body (terrain).
    virtual bool worldAligned() const { return false; }
    // Fills what a hit knows beyond point, normal and distance. shapePoint is the hit in the shape's frame;
    // part and triangle are what the shape reported about the hit triangle (-1 for convex shapes).
    virtual void CompleteHit(RaycastHit& hit, int part, int triangle, const Vector3& shapePoint) const {}
    // The collider joined or left the world.
    virtual void Registered() {}
    virtual void Unregistered() {}

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    bool ownMaterial_ = false;
    std::shared_ptr<PhysicMaterial> sharedMaterial_;
    std::unique_ptr<physics_internal::ColliderState> state_;
};

}  // namespace engine

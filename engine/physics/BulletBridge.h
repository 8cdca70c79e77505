#pragma once
// Inside the engine only: conversions to Bullet's types and the simulation state behind the physics
// components. Game code never includes this.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;

namespace physics_internal {

inline btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
inline btTransform ToBt(const Vector3& p, const Quaternion& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Changes whenever the transform or one of its parents (up to, not including, stop) changes or is
// replaced.
inline std::uint64_t ChainStamp(const Transform* t, const Transform* stop = nullptr) {
    std::uint64_t h = 1469598103934665603ull;
    for (; t && t != stop; t = t->parent()) {
        h = (h ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(t))) * 1099511628211ull;
        h = (h ^ t->changeCount()) * 1099511628211ull;
    }
    return h;
}

// What a Bullet collision object stands for (its user pointer).
enum class ObjectKind { Static, BodyTrigger, Body };
struct ObjectRecord {
    ObjectKind kind = ObjectKind::Static;
    Collider* collider = nullptr;  // Static and BodyTrigger: their one collider
    Rigidbody* body = nullptr;     // Body, and the body a BodyTrigger rides on
};

// How a collider is in the simulation: a solid part of a body's compound, a trigger riding on a body,
// or a static object of its own.
enum class ColliderMode { None, Part, BodyTrigger, Static };

struct ColliderState {
    ColliderMode mode = ColliderMode::None;
    std::uint64_t seq = 0;  // order of enabling; 0 while not in the world
    int slot = -1;          // index in the world's collider table (contact points carry it)
    std::unique_ptr<btCollisionShape> shape;
    Vector3 offset;  // shape origin relative to the transform, rotated frame
    Quaternion frame = Quaternion::identity();
    Vector3 builtScale{1, 1, 1};
    // Static colliders and triggers on bodies have their own object; solid parts of a body do not.
    std::unique_ptr<btCollisionObject> object;
    ObjectRecord record;
    bool inBullet = false;
    Rigidbody* body = nullptr;  // the registered body this collider moves with
    int childIndex = -1;        // place in the body's compound (solid parts)
    bool shapeDirty = true;
    bool attachDirty = true;
    const void* root = nullptr;  // root transform when the attachment was resolved
    Vector3 lastPos;             // pose last given to the simulation
    Quaternion lastRot;
    // Transform change stamps at the last look: the tree (attachment), the pose (own objects), the way up
    // to the body (parts).
    std::uint64_t treeStamp = 0, poseStamp = 0, partStamp = 0;
    bool warnedConcave = false;
    bool placedTrigger = false;  // the trigger flag the collider was placed with
};

struct BodyState {
    std::uint64_t seq = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    ObjectRecord record;
    std::vector<Collider*> parts;     // solid colliders, in enabling order
    std::vector<Collider*> triggers;  // trigger colliders riding on the body
    Vector3 com;                      // centre of mass in the object's frame
    Vector3 inertiaPerKg{1, 1, 1};    // from the colliders, for a body of 1 kg
    bool inBullet = false;
    bool dirty = true;   // compound, mass properties
    int generation = 0;  // bumps whenever the Bullet body or its frame changes (joints follow)
    // The transform pose last written (or accepted): anything else is a move by the game.
    Vector3 writtenPos;
    Quaternion writtenRot;
    std::uint64_t stamp = 0;  // transform change stamp when writtenPos was taken
    Vector3 builtScale{1, 1, 1};
    // Physics frame poses of the last two steps, for interpolation.
    Vector3 prevPos, currPos;
    Quaternion prevRot, currRot;
    btVector3 preStepVelocity{0, 0, 0};
    bool hasMovePos = false, hasMoveRot = false;
    Vector3 movePos;
    Quaternion moveRot;
    float dampingDt = -1;  // step the damping factors were computed for
};

struct JointState {
    std::unique_ptr<btTypedConstraint> constraint;
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
    int generationA = -1, generationB = -1;
    bool dirty = true;
    bool anchorsDirty = true;  // settings changed: place an automatic connected anchor again
    bool inBullet = false;
    std::uint64_t seq = 0;
};

}  // namespace physics_internal
}  // namespace engine

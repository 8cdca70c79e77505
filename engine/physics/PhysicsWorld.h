#pragma once
// The physics world of an engine (on Bullet): it is created by the first collider, body or query that
// needs it and is destroyed with its engine. It steps once per fixed step, after FixedUpdate:
//   1. colliders and bodies that were added, changed or moved are brought in step with their transforms
//   2. beforeStep(dt): engine packages apply their forces (the vehicle model casts its wheel rays here)
//   3. the solver advances by dt; bodies' poses are written to their transforms
//   4. afterStep(dt); then the collision and trigger messages found in the step are sent
//
// Determinism: objects enter the simulation in the order they were enabled, overlapping pairs are kept
// in a deterministic order, and the simulation is rebuilt from scratch (same order) when a scene is
// unloaded, so a scene's run depends only on its own inputs.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Ray.h"
#include "engine/physics/Physics.h"

class btCollisionObject;
class btCollisionShape;
class btDiscreteDynamicsWorld;
class btManifoldPoint;
class btTransform;
struct btCollisionObjectWrapper;

namespace engine {

class Collider;
class Joint;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The current engine's world, created on first use.
    static PhysicsWorld& Current();
    // The current engine's world if it has one.
    static PhysicsWorld* Find();

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    bool LayersCollide(int layer1, int layer2) const;
    // Box and sphere colliders meet terrains through points of theirs against the height function (the
    // default) or, when off, triangle by triangle as Bullet does for any convex shape (for comparison).
    bool sampledTerrainContacts() const { return sampledTerrainContacts_; }
    void SetSampledTerrainContacts(bool on);

    // Hooks for engine packages, raised every step (see the top of this file).
    Event<void(float)> beforeStep;
    Event<void(float)> afterStep;

    bool Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                 RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                       QueryTriggerInteraction triggers);
    bool SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask,
                    QueryTriggerInteraction triggers, RaycastHit* hit);
    std::vector<Collider*> OverlapSphere(const Vector3& centre, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);
    // One collider alone.
    bool RaycastCollider(const Collider& c, const Ray& ray, float maxDistance, RaycastHit* hit);
    Bounds ColliderBounds(const Collider& c);

    // Brings the simulation to the transforms now (teleports, moved colliders).
    void SyncTransforms();
    // A collider's geometry changed in place inside region (terrain edits): bodies there wake up and
    // forget their cached contacts with it.
    void GeometryChanged(Collider& c, const Bounds& region);

    // The simulation itself, for the engine's own packages; valid until the world is rebuilt.
    btDiscreteDynamicsWorld* bulletWorld();
    std::int64_t stepCount() const { return steps_; }
    // A fingerprint of the simulation: every body's pose and velocities, bit for bit, in the world's
    // order. Two runs that agree on it are in the same state; one bit apart gives another value.
    std::uint64_t StateHash();

    void BeginFrame() override;
    void FixedStep(float dt) override;
    void SceneUnloading(Scene& scene) override;

    struct Impl;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;

    // --- registration, called by the components ---
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ColliderChanged(Collider* c, bool shape);
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);
    void BodyMassChanged(Rigidbody* b);
    void BodyFlagsChanged(Rigidbody* b);
    void BodyTeleported(Rigidbody* b);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void JointChanged(Joint* j);

    // --- building ---
    void Flush();
    void MakeBulletWorld();
    void TearDownBulletWorld();
    void ResolveAttachment(Collider* c);
    void DetachCollider(Collider* c);
    void BuildShape(Collider* c);
    void RebuildBody(Rigidbody* b);
    void AddToBullet();
    void BuildJoint(Joint* j);
    void DropJoint(Joint* j);
    void ApplyBodyFlags(Rigidbody* b);
    void ApplyDamping(Rigidbody* b);
    void RetireGraveyard();
    // Wakes the bodies whose boxes overlap the object's (a collider appeared or moved there).
    void WakeBodiesNear(btCollisionObject* o);

    // --- Bullet callbacks ---
    static bool PairAllowed(const void* objectA, const void* objectB);
    static bool ChildShapesAllowed(const btCollisionShape* a, const btCollisionShape* b);
    static bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                             const btCollisionObjectWrapper* w1, int partId1, int index1);
    static Collider* ColliderOfWrapper(const btCollisionObjectWrapper* w);

    // --- stepping ---
    void SyncIn();
    void SyncOut();
    void Teleport(Rigidbody* b, const Vector3& p, const Quaternion& q);
    void GatherAndDispatch();
    void ApplyInterpolation(float alpha);
    void RestorePhysicsPoses();
    // The colliders a Bullet object stands for (a body: its solid parts), with where their shapes are.
    struct ShapeRef;
    static void ShapesOf(btCollisionObject* o, std::vector<ShapeRef>& out);
    // Where a collider's shape is in the world now.
    bool ShapeWorldTransform(const Collider& c, btTransform& out);
    // Visits the collider shapes along a ray that the mask and trigger rule let through (ray queries).
    struct RaySegment;
    template <class Visit>
    bool VisitRayShapes(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                        Visit&& visit);

    std::unique_ptr<Impl> impl_;
    Vector3 gravity_{0, -9.81f, 0};
    bool queriesHitTriggers_ = true;
    bool sampledTerrainContacts_ = true;
    std::uint32_t ignoreLayers_[32] = {};
    std::int64_t steps_ = 0;
    float lastDt_ = 0.02f;
    bool dirty_ = true;
    bool rebuild_ = false;
    bool dispatching_ = false;
};

}  // namespace engine

#pragma once
// Inside the engine only: the Bullet objects and bookkeeping behind PhysicsWorld.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

struct PhysicsWorld::Impl {
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return PhysicsWorld::PairAllowed(p0->m_clientObject, p1->m_clientObject);
        }
    };

    // Two colliders, the one enabled first in a.
    struct PairKey {
        std::uint64_t a, b;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    struct Touching {
        Ref<Collider> a, b;
        bool trigger = false;
    };

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    Filter filter;

    std::vector<Collider*> colliders;  // in enabling order
    std::vector<Rigidbody*> bodies;
    std::vector<Joint*> joints;
    std::uint64_t nextSeq = 1;

    // Contact points name their colliders by slot.
    std::vector<Collider*> slots;
    std::vector<int> freeSlots, releasedSlots;

    // Kept alive until the simulation no longer refers to them (the end of the next rebuild).
    std::vector<std::unique_ptr<btTypedConstraint>> deadConstraints;
    std::vector<std::unique_ptr<btRigidBody>> deadBodies;
    std::vector<std::unique_ptr<btCollisionObject>> deadObjects;
    std::vector<std::unique_ptr<btCollisionShape>> deadShapes;

    std::map<PairKey, Touching> touching;  // pairs in contact after the last step
};

}  // namespace engine

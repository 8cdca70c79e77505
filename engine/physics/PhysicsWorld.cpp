// The world's life, registration of colliders, bodies and joints, and turning them into Bullet objects.
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/physics/Heightfield.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_internal;

namespace {

// Bullet's global callbacks are plain functions with no user data, so they reach the world through
// this pointer. The constructor sets it and the destructor clears it.
PhysicsWorld* g_world = nullptr;

constexpr int kSlotMarker = -7;  // a contact point whose indices hold collider slots

float Volume(const btCollisionShape* s) {
    if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        float r = float(static_cast<const btSphereShape*>(s)->getRadius());
        return 4.18879f * r * r * r;
    }
    btVector3 mn, mx;
    s->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 d = mx - mn;
    return float(d.x() * d.y() * d.z());
}

// Principal moments of one collider per kilogram: a sphere as itself, anything else as its box.
Vector3 InertiaPerKg(const btCollisionShape* s) {
    if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        float r = float(static_cast<const btSphereShape*>(s)->getRadius());
        // Solid sphere, 2/5 r² per kilogram: radius 0.5 gives 0.1 on each axis.
        float i = 0.4f * r * r;
        return {i, i, i};
    }
    btVector3 mn, mx;
    s->getAabb(btTransform::getIdentity(), mn, mx);
    Vector3 d = FromBt(mx - mn);
    // Solid box: each moment uses the two extents across its axis. Extents (2, 1, 1) give about
    // (0.17, 0.42, 0.42).
    return {(d.y * d.y + d.z * d.z) / 12, (d.x * d.x + d.z * d.z) / 12, (d.x * d.x + d.y * d.y) / 12};
}

}  // namespace

// ---------------------------------------------------------------- life

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    // Throws before g_world is touched. The destructor does not run for an object whose
    // constructor threw, so the running world keeps its pointer and callbacks.
    if (g_world) throw std::logic_error("only one physics world may run at a time");
    g_world = this;
    // Must be read before MakeBulletWorld, which hands it to the dispatcher setup.
    sampledTerrainContacts_ = Settings::GetBool("physics.sampledTerrainContacts", true);
    MakeBulletWorld();
    gContactAddedCallback = &PhysicsWorld::ContactAdded;
    gCompoundChildShapePairCallback = &PhysicsWorld::ChildShapesAllowed;
    gCompoundCompoundChildShapePairCallback = &PhysicsWorld::ChildShapesAllowed;
}

PhysicsWorld::~PhysicsWorld() {
    TearDownBulletWorld();
    // Retired objects are freed only after the Bullet world that might still refer to them is
    // gone.
    RetireGraveyard();
    gContactAddedCallback = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    g_world = nullptr;
}

PhysicsWorld& PhysicsWorld::Current() {
    return g_world ? *g_world : Engine::Current().System<PhysicsWorld>();
}

PhysicsWorld* PhysicsWorld::Find() {
    return g_world;
}

// Builds an empty Bullet world in dependency order: the dispatcher needs the configuration, and
// the world needs all four parts. It adds no objects; the later passes of Flush do that by looking
// at the inBullet flags.
void PhysicsWorld::MakeBulletWorld() {
    Impl& m = *impl_;
    m.config = std::make_unique<btDefaultCollisionConfiguration>();
    m.dispatcher = std::make_unique<btCollisionDispatcher>(m.config.get());
    m.broadphase = std::make_unique<btDbvtBroadphase>();
    m.broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&m.filter);
    m.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m.world = std::make_unique<btDiscreteDynamicsWorld>(m.dispatcher.get(), m.broadphase.get(),
                                                        m.solver.get(), m.config.get());
    UseSampledHeightfieldContacts(*m.dispatcher, *m.config, sampledTerrainContacts_);
    m.world->setGravity(ToBt(gravity_));
    // Static objects move only when we say so; we update their boxes then.
    m.world->setForceUpdateAllAabbs(false);
    // Bullet then handles overlapping pairs in sorted order instead of the order of its hash
    // table, which helps equal runs give equal results.
    m.world->getDispatchInfo().m_deterministicOverlappingPairs = true;
    btContactSolverInfo& si = m.world->getSolverInfo();
    // Friction then acts along two tangents of the contact plane instead of one.
    si.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    // Slow impacts do not bounce (2 m/s, as the platform the game was tuned on).
    si.m_restitutionVelocityThreshold = 2.0f;
}

// Takes everything out of Bullet but keeps the bodies, collision objects and shapes, so a body
// keeps its pose and velocity across a rebuild. Clearing inBullet is what makes AddToBullet put
// the objects into the next world.
void PhysicsWorld::TearDownBulletWorld() {
    Impl& m = *impl_;
    if (!m.world) return;
    // Constraints go first because they refer to the bodies. They are marked dirty so that
    // BuildJoint makes new ones.
    for (Joint* j : m.joints) {
        auto& js = *j->state_;
        if (js.inBullet) m.world->removeConstraint(js.constraint.get());
        js.inBullet = false;
        js.dirty = true;
    }
    for (Rigidbody* b : m.bodies)
        if (auto& bs = *b->state_; bs.inBullet) {
            m.world->removeRigidBody(bs.body.get());
            bs.inBullet = false;
        }
    for (Collider* c : m.colliders)
        if (auto& cs = *c->state_; cs.inBullet) {
            m.world->removeCollisionObject(cs.object.get());
            cs.inBullet = false;
        }
    // Reverse order of creation: the world holds plain pointers to the four other parts, and the
    // dispatcher to the configuration.
    m.world.reset();
    m.solver.reset();
    m.broadphase.reset();
    m.dispatcher.reset();
    m.config.reset();
}

// Only asks for a rebuild. The next Flush does it, so several scenes unloaded before then cost one
// rebuild. Unloading the persistent scene asks for nothing.
void PhysicsWorld::SceneUnloading(Scene& scene) {
    if (Engine* e = Engine::TryCurrent(); e && &scene == e->dontDestroyScene()) return;
    rebuild_ = true;
    dirty_ = true;
}

// Applies pending changes first. A later Flush may replace the world, so callers should not hold
// on to the pointer.
btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() {
    Flush();
    return impl_->world.get();
}

// Hashes the pose and velocities of each rigid body that is not static, kinematic ones included,
// in the order of Bullet's object array. The hash depends on exact bits and on that order, so it
// suits comparing two runs, not testing for nearly equal states.
std::uint64_t PhysicsWorld::StateHash() {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the bytes of each value
    auto mix = [&h](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    auto vec = [&mix](const btVector3& v) {
        // Copies three components because btVector3 carries a fourth whose content has no meaning
        // here and would spoil the hash.
        const btScalar xyz[3] = {v.x(), v.y(), v.z()};
        mix(xyz, sizeof xyz);
    };
    const btCollisionObjectArray& objects = bulletWorld()->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btRigidBody* body = btRigidBody::upcast(objects[i]);
        // Static colliders and triggers are plain collision objects, so upcast gives null and they
        // are left out.
        if (!body || body->isStaticObject()) continue;
        const btTransform& t = body->getWorldTransform();
        vec(t.getOrigin());
        for (int row = 0; row < 3; ++row) vec(t.getBasis()[row]);
        vec(body->getLinearVelocity());
        vec(body->getAngularVelocity());
    }
    return h;
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    gravity_ = g;
    // Bullet passes the new gravity on to active bodies only. The loop below reaches sleeping ones
    // too, and ApplyBodyFlags wakes those that are not kinematic, so they react to the change.
    impl_->world->setGravity(ToBt(g));
    for (Rigidbody* b : impl_->bodies)
        if (b->state_->body) ApplyBodyFlags(b);
}

void PhysicsWorld::SetSampledTerrainContacts(bool on) {
    if (on == sampledTerrainContacts_) return;
    sampledTerrainContacts_ = on;
    // Pairs keep the contact they were made with: start the simulation over.
    rebuild_ = dirty_ = true;
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // Only layers 0 to 31 have a bit in the masks; other numbers are ignored without an error.
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return;
    // Each row is a mask of the layers it ignores, and both directions are kept equal. Ignoring
    // layers 3 and 5 sets bit 5 in row 3 (value 32) and bit 3 in row 5 (value 8).
    auto set = [&](int a, int b) {
        if (ignore)
            ignoreLayers_[a] |= 1u << b;
        else
            ignoreLayers_[a] &= ~(1u << b);
    };
    set(layer1, layer2);
    set(layer2, layer1);
    // Pairs are filtered when they form: let every object form its pairs again.
    Flush();
    // Refreshing a proxy discards it together with its pairs and makes a new one, so the filter is
    // asked again for each overlap.
    Impl& m = *impl_;
    for (Rigidbody* b : m.bodies)
        if (b->state_->inBullet) m.world->refreshBroadphaseProxy(b->state_->body.get());
    for (Collider* c : m.colliders)
        if (c->state_->inBullet) m.world->refreshBroadphaseProxy(c->state_->object.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    return !LayersCollide(layer1, layer2);
}

bool PhysicsWorld::LayersCollide(int layer1, int layer2) const {
    // Layers outside the masks collide with everything. The test also keeps the shift below in
    // range, since shifting by 32 or more is undefined.
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return true;
    return (ignoreLayers_[layer1] & (1u << layer2)) == 0;
}

// ---------------------------------------------------------------- Bullet callbacks

Collider* PhysicsWorld::ColliderOfWrapper(const btCollisionObjectWrapper* w) {
    // Climbs from the innermost shape to its parents until one carries a collider, as set by
    // BuildShape. A triangle of a mesh has no user pointer of its own, so the search goes on to
    // the shape that holds it.
    for (; w; w = w->m_parent)
        if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<Collider*>(p);
    return nullptr;
}

// Decides whether two objects may form a pair at all. A trigger needs a body on at least one side;
// solid objects need at least one body that is not kinematic. So a kinematic platform pairs with a
// dynamic crate but not with a static floor. Objects without a record are refused.
bool PhysicsWorld::PairAllowed(const void* objectA, const void* objectB) {
    auto* oa = static_cast<const btCollisionObject*>(objectA);
    auto* ob = static_cast<const btCollisionObject*>(objectB);
    auto* ra = static_cast<const ObjectRecord*>(oa->getUserPointer());
    auto* rb = static_cast<const ObjectRecord*>(ob->getUserPointer());
    if (!ra || !rb) return false;
    if (ra->body && ra->body == rb->body) return false;  // a body's own triggers
    bool triggerA = ra->collider && ra->collider->isTrigger();
    bool triggerB = rb->collider && rb->collider->isTrigger();
    // A body's record has no collider, because its parts may lie on different layers. Such pairs
    // pass here, and ChildShapesAllowed checks the layers part by part.
    bool single = ra->collider && rb->collider;
    auto layers = [&] {
        return !single || !g_world ||
               g_world->LayersCollide(ra->collider->gameObject()->layer, rb->collider->gameObject()->layer);
    };
    if (triggerA || triggerB) return (ra->body || rb->body) && layers();
    bool dynamicA = ra->kind == ObjectKind::Body && !ra->body->isKinematic();
    bool dynamicB = rb->kind == ObjectKind::Body && !rb->body->isKinematic();
    return (dynamicA || dynamicB) && layers();
}

// Layer test for the parts of a body's compound, which PairAllowed cannot make for the whole
// object. Shapes without a collider pass.
bool PhysicsWorld::ChildShapesAllowed(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<Collider*>(a->getUserPointer());
    auto* cb = static_cast<Collider*>(b->getUserPointer());
    if (!ca || !cb || !g_world) return true;
    return g_world->LayersCollide(ca->gameObject()->layer, cb->gameObject()->layer);
}

// Bullet calls this for objects flagged CF_CUSTOM_MATERIAL_CALLBACK, which ApplyBodyFlags and
// AddToBullet set. It tags the contact with both colliders and applies their materials.
bool PhysicsWorld::ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                const btCollisionObjectWrapper* w1, int, int) {
    Collider* c0 = ColliderOfWrapper(w0);
    Collider* c1 = ColliderOfWrapper(w1);
    cp.m_partId0 = cp.m_partId1 = kSlotMarker;
    // Slots are stored instead of pointers: once a collider is removed its slot reads null,
    // whereas a stored pointer could dangle. -1 means that no collider was found.
    cp.m_index0 = c0 && c0->state_ ? c0->state_->slot : -1;
    cp.m_index1 = c1 && c1->state_ ? c1->state_->slot : -1;
    if (c0 && c1) {
        static const PhysicMaterial kDefault;
        const PhysicMaterial& m0 = c0->sharedMaterial() ? *c0->sharedMaterial() : kDefault;
        const PhysicMaterial& m1 = c1->sharedMaterial() ? *c1->sharedMaterial() : kDefault;
        // Replaces what Bullet combined from the two whole objects, since each part of a body may
        // have its own material.
        cp.m_combinedFriction = PhysicMaterial::Combine(m0.dynamicFriction, m1.dynamicFriction,
                                                        m0.frictionCombine, m1.frictionCombine);
        cp.m_combinedRestitution =
            PhysicMaterial::Combine(m0.bounciness, m1.bounciness, m0.bounceCombine, m1.bounceCombine);
    }
    return true;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::AddCollider(Collider* c) {
    Impl& m = *impl_;
    if (!c->state_) c->state_ = std::make_unique<ColliderState>();
    ColliderState& st = *c->state_;
    // A nonzero seq marks a registered collider, so adding it twice does nothing. Bodies,
    // colliders and joints share one counter, which gives a single registration order across all
    // three.
    if (st.seq) return;
    st.seq = m.nextSeq++;
    if (!m.freeSlots.empty()) {
        st.slot = m.freeSlots.back();
        m.freeSlots.pop_back();
        m.slots[std::size_t(st.slot)] = c;
    } else {
        st.slot = int(m.slots.size());
        m.slots.push_back(c);
    }
    st.shapeDirty = st.attachDirty = true;
    st.mode = ColliderMode::None;
    m.colliders.push_back(c);
    dirty_ = true;
    // Called last, when the slot and the list entry are already in place.
    c->Registered();
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    Impl& m = *impl_;
    if (!c->state_ || !c->state_->seq) return;
    ColliderState& st = *c->state_;
    // Must come before the object is moved away, because detaching removes it from Bullet through
    // st.object.
    DetachCollider(c);
    // A body's compound may still point to this shape until the body is rebuilt, so the shape
    // waits in the graveyard.
    if (st.shape) m.deadShapes.push_back(std::move(st.shape));
    if (st.object) m.deadObjects.push_back(std::move(st.object));
    m.slots[std::size_t(st.slot)] = nullptr;
    // The slot cannot be reused before RetireGraveyard. Until then a contact that still holds this
    // number finds null and not some newer collider.
    m.releasedSlots.push_back(st.slot);
    st.slot = -1;
    st.seq = 0;
    std::erase(m.colliders, c);
    dirty_ = true;
    c->Unregistered();
}

void PhysicsWorld::ColliderChanged(Collider* c, bool shape) {
    // Unregistered colliders need no marking: AddCollider sets both flags anyway.
    if (!c->state_ || !c->state_->seq) return;
    (shape ? c->state_->shapeDirty : c->state_->attachDirty) = true;
    dirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody* b) {
    Impl& m = *impl_;
    if (!b->state_) b->state_ = std::make_unique<BodyState>();
    BodyState& bs = *b->state_;
    if (bs.seq) return;
    bs.seq = m.nextSeq++;
    bs.dirty = true;
    // The collider is left null: that is how PairAllowed tells a whole body from a single
    // collider.
    bs.record = {ObjectKind::Body, nullptr, b};
    Transform* t = b->transform();
    // Starts all remembered poses at the transform, so the new body does not look as if it had
    // been teleported.
    bs.writtenPos = bs.prevPos = bs.currPos = t->position();
    bs.writtenRot = bs.prevRot = bs.currRot = t->rotation();
    m.bodies.push_back(b);
    // Colliders below now move with this body.
    b->gameObject()->Walk(false, [&](GameObject* g) {
        // Marking is enough, as ResolveAttachment picks the nearest body above each collider; one
        // below a nested body stays with that body. Colliders not yet registered are marked when
        // they are added.
        for (auto& comp : g->Components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->state_ && c->state_->seq)
                c->state_->attachDirty = true;
        return true;
    });
    dirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* b) {
    Impl& m = *impl_;
    if (!b->state_ || !b->state_->seq) return;
    BodyState& bs = *b->state_;
    // Constraints refer to the body, so they go before it. DropJoint leaves m.joints untouched,
    // which keeps this loop valid; the joints stay registered.
    for (Joint* j : m.joints)
        if (j->state_->bodyA == b || j->state_->bodyB == b) DropJoint(j);
    if (bs.body) {
        // Saves the motion in the component, from where RebuildBody takes it if the body is
        // registered again.
        b->velocity_ = FromBt(bs.body->getLinearVelocity());
        b->angularVelocity_ = FromBt(bs.body->getAngularVelocity());
        if (bs.inBullet) m.world->removeRigidBody(bs.body.get());
        m.deadBodies.push_back(std::move(bs.body));
    }
    bs.inBullet = false;
    if (bs.compound) m.deadShapes.push_back(std::move(bs.compound));
    // A copy is needed because DetachCollider erases from these very lists.
    std::vector<Collider*> riders = bs.parts;
    riders.insert(riders.end(), bs.triggers.begin(), bs.triggers.end());
    for (Collider* c : riders) {
        DetachCollider(c);
        // The next Flush finds each collider a new home: another registered body further up, or
        // static.
        c->state_->attachDirty = true;
    }
    bs.parts.clear();
    bs.triggers.clear();
    // With seq at zero, ResolveAttachment passes over this body even while the component is still
    // on its object.
    bs.seq = 0;
    std::erase(m.bodies, b);
    dirty_ = true;
}

// Waits for the next Flush and then rebuilds the whole body, centre of mass and inertia included.
void PhysicsWorld::BodyMassChanged(Rigidbody* b) {
    if (!b->state_ || !b->state_->seq) return;
    b->state_->dirty = true;
    dirty_ = true;
}

// Takes effect at once, without a Flush. A body not built yet needs nothing, because RebuildBody
// applies the flags itself.
void PhysicsWorld::BodyFlagsChanged(Rigidbody* b) {
    if (!b->state_ || !b->state_->body) return;
    BodyState& bs = *b->state_;
    // Must be read before ApplyBodyFlags overwrites the flags.
    bool wasKinematic = bs.body->isKinematicObject();
    ApplyBodyFlags(b);
    if (bs.inBullet && wasKinematic != b->isKinematic()) {
        // Pairs are filtered by kind when they form.
        impl_->world->refreshBroadphaseProxy(bs.body.get());
    }
}

void PhysicsWorld::BodyTeleported(Rigidbody* b) {
    // A body registered since the last Flush has no Bullet object until this runs.
    Flush();
    if (!b->state_ || !b->state_->inBullet) return;
    Transform* t = b->transform();
    Teleport(b, t->position(), t->rotation());
}

void PhysicsWorld::AddJoint(Joint* j) {
    Impl& m = *impl_;
    if (!j->state_) j->state_ = std::make_unique<JointState>();
    if (j->state_->seq) return;
    j->state_->seq = m.nextSeq++;
    j->state_->dirty = true;
    j->state_->anchorsDirty = true;
    m.joints.push_back(j);
    dirty_ = true;
}

// The constraint leaves Bullet at once but is freed only when RetireGraveyard next runs.
void PhysicsWorld::RemoveJoint(Joint* j) {
    if (!j->state_ || !j->state_->seq) return;
    DropJoint(j);
    j->state_->seq = 0;
    std::erase(impl_->joints, j);
}

void PhysicsWorld::JointChanged(Joint* j) {
    if (!j->state_ || !j->state_->seq) return;
    j->state_->dirty = true;
    // Lets BuildJoint place the automatic connected anchor anew. A rebuild caused only by a
    // changed body leaves that anchor alone.
    j->state_->anchorsDirty = true;
    dirty_ = true;
}

// ---------------------------------------------------------------- building

void PhysicsWorld::Flush() {
    // The order of the passes matters. Attachments decide which body owns a collider; new shapes
    // mark their bodies dirty; bodies then gather parts and shapes; objects enter Bullet; joints
    // come after that, as they need live bodies and final centres of mass.
    if (!dirty_) return;
    Impl& m = *impl_;
    if (rebuild_) {
        rebuild_ = false;
        TearDownBulletWorld();
        MakeBulletWorld();
    }
    for (Collider* c : m.colliders)
        if (c->state_->attachDirty) ResolveAttachment(c);
    for (Collider* c : m.colliders)
        if (c->state_->shapeDirty) BuildShape(c);
    for (Rigidbody* b : m.bodies)
        if (b->state_->dirty) RebuildBody(b);
    AddToBullet();
    // Visits all joints, not just dirty ones: a body may have appeared, gone or been rebuilt
    // without the joint being marked. BuildJoint returns early when nothing changed.
    for (Joint* j : m.joints) BuildJoint(j);
    // By now nothing built above points to the retired objects any more.
    RetireGraveyard();
    // Cleared at the end because DetachCollider sets it again during the passes.
    dirty_ = false;
}

// Frees users before what they use: constraints before bodies, and bodies and objects before
// shapes. Only then do the released slots become available.
void PhysicsWorld::RetireGraveyard() {
    Impl& m = *impl_;
    m.deadConstraints.clear();
    m.deadBodies.clear();
    m.deadObjects.clear();
    m.deadShapes.clear();
    for (int s : m.releasedSlots) m.freeSlots.push_back(s);
    m.releasedSlots.clear();
}

void PhysicsWorld::ResolveAttachment(Collider* c) {
    ColliderState& st = *c->state_;
    st.attachDirty = false;
    st.root = c->transform()->root();
    Rigidbody* body = nullptr;
    // World-aligned colliders do not turn with a body, so they stay static even below one.
    if (!c->worldAligned())
        for (Transform* t = c->transform(); t; t = t->parent())
            if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->state_ && rb->state_->seq) {
                body = rb;
                break;
            }
    // A trigger without a body also becomes Static; AddToBullet tells it apart by its flags.
    ColliderMode mode = !body            ? ColliderMode::Static
                        : c->isTrigger() ? ColliderMode::BodyTrigger
                                         : ColliderMode::Part;
    // The trigger state is compared as well, because a static collider that becomes a trigger
    // keeps its mode and body but needs new flags in Bullet.
    if (mode == st.mode && body == st.body && c->isTrigger() == st.placedTrigger) return;
    DetachCollider(c);
    st.mode = mode;
    st.body = body;
    st.placedTrigger = c->isTrigger();
    if (!body) return;
    BodyState& bs = *body->state_;
    auto& list = mode == ColliderMode::Part ? bs.parts : bs.triggers;
    // Keeps the list in registration order, so the order of children in the compound does not
    // depend on when colliders were attached.
    auto at = std::lower_bound(list.begin(), list.end(), st.seq,
                               [](Collider* x, std::uint64_t seq) { return x->state_->seq < seq; });
    list.insert(at, c);
    // Triggers are separate objects and leave the compound as it is.
    if (mode == ColliderMode::Part) bs.dirty = true;
}

// Undoes an attachment but keeps the shape and the collision object for reuse. With the mode back
// at None, ResolveAttachment sees a change and attaches the collider again.
void PhysicsWorld::DetachCollider(Collider* c) {
    Impl& m = *impl_;
    ColliderState& st = *c->state_;
    if (st.body) {
        BodyState& bs = *st.body->state_;
        if (st.mode == ColliderMode::Part) {
            std::erase(bs.parts, c);
            bs.dirty = true;
        } else {
            std::erase(bs.triggers, c);
        }
    }
    if (st.inBullet) m.world->removeCollisionObject(st.object.get());
    st.inBullet = false;
    st.body = nullptr;
    st.childIndex = -1;
    st.mode = ColliderMode::None;
    dirty_ = true;
}

void PhysicsWorld::BuildShape(Collider* c) {
    Impl& m = *impl_;
    ColliderState& st = *c->state_;
    st.shapeDirty = false;
    Vector3 scale = c->worldAligned() ? Vector3::one() : c->transform()->lossyScale();
    Vector3 offset;
    Quaternion frame = Quaternion::identity();
    std::unique_ptr<btCollisionShape> shape;
    try {
        // On an exception the shape stays null and the error is logged. The collider then remains
        // registered but takes no part in the simulation until a later build succeeds.
        shape = c->CreateShape(scale, offset, frame);
    } catch (const std::exception& e) {
        Debug::LogError(c->TypeName() + " on '" + c->gameObject()->name + "': no shape: " + e.what());
    }
    // Lets ColliderOfWrapper and ChildShapesAllowed get from a Bullet shape back to the collider.
    if (shape) shape->setUserPointer(c);
    // The object or compound still points to the old shape, so it must outlive the switch below.
    if (st.shape) m.deadShapes.push_back(std::move(st.shape));
    st.shape = std::move(shape);
    st.offset = offset;
    st.frame = frame;
    st.builtScale = scale;
    // The compound is rebuilt later in the same Flush, as bodies come after shapes.
    if (st.mode == ColliderMode::Part) {
        st.body->state_->dirty = true;
    } else if (st.inBullet) {
        if (st.shape) {
            // Same pairs, new shape: the pairs' contact caches are rebuilt at the next step.
            st.object->setCollisionShape(st.shape.get());
            // Needed because Bullet does not refresh the boxes of static objects by itself here.
            m.world->updateSingleAabb(st.object.get());
            m.broadphase->getOverlappingPairCache()->cleanProxyFromPairs(st.object->getBroadphaseHandle(),
                                                                         m.dispatcher.get());
        } else {
            m.world->removeCollisionObject(st.object.get());
            st.inBullet = false;
        }
    }
}

void PhysicsWorld::RebuildBody(Rigidbody* b) {
    Impl& m = *impl_;
    BodyState& bs = *b->state_;
    bs.dirty = false;
    Transform* t = b->transform();
    // The body keeps its simulated pose; a fresh body starts where its transform is.
    Vector3 framePos = t->position();
    Quaternion frameRot = t->rotation();
    if (bs.body && bs.inBullet) {
        // Bullet's origin is the centre of mass, so the old bs.com is taken off to get the
        // transform's origin. With com (0, 1, 0), no rotation and Bullet at height 5, the frame is
        // at 4; a new centre of 0.5 then puts Bullet at 4.5 and the object does not move.
        const btTransform& T = bs.body->getWorldTransform();
        frameRot = FromBt(T.getRotation());
        framePos = FromBt(T.getOrigin()) - frameRot * bs.com;
        // A move by the game since the last step is still to be seen as a teleport.
        if (t->position() != bs.writtenPos || t->rotation() != bs.writtenRot) {
            framePos = t->position();
            frameRot = t->rotation();
        }
    }
    // Offsets of the parts are taken between transforms, not from the simulated pose, so both ends
    // belong to the same hierarchy state.
    Quaternion invBody = Quaternion::Inverse(t->rotation());
    Vector3 bodyPos = t->position();

    struct Child {
        Collider* c;
        Vector3 pos;
        Quaternion rot;
        Vector3 centre;
        float volume;
    };
    std::vector<Child> children;
    float totalVolume = 0;
    Vector3 weighted;
    for (Collider* c : bs.parts) {
        ColliderState& cs = *c->state_;
        // Stays -1 for a part without a shape, and ShapeWorldTransform then reports failure.
        cs.childIndex = -1;
        if (!cs.shape) continue;
        Transform* ct = c->transform();
        Quaternion relRot = invBody * ct->rotation();
        Vector3 relPos = invBody * (ct->position() - bodyPos);
        // For parts these hold the pose relative to the body; AddToBullet stores world poses in
        // the same fields for other colliders.
        cs.lastPos = relPos;
        cs.lastRot = relRot;
        cs.partStamp = 0;
        Vector3 pos = relPos + relRot * cs.offset;
        Quaternion rot = relRot * cs.frame;
        btVector3 mn, mx;
        cs.shape->getAabb(ToBt(pos, rot), mn, mx);
        // The lower limit keeps a flat shape from making the total volume zero, by which the
        // shares below are divided.
        float v = std::max(Volume(cs.shape.get()), 1e-9f);
        Vector3 centre = FromBt((mn + mx) * 0.5f);
        children.push_back({c, pos, rot, centre, v});
        totalVolume += v;
        weighted += centre * v;
        if (!cs.warnedConcave && cs.shape->isConcave() && !b->isKinematic()) {
            cs.warnedConcave = true;
            Debug::LogWarning(c->TypeName() + " on '" + c->gameObject()->name +
                              "' is not convex: on a moving body it collides with convex shapes only");
        }
    }
    // Without a custom centre, parts count by volume, as if of equal density: volume 1 at x = 0
    // and volume 2 at x = 3 give x = 2.
    Vector3 com = b->customCenterOfMass_ ? b->centerOfMass_
                  : totalVolume > 0      ? weighted / totalVolume
                                         : Vector3();
    // Inertia about the centre of mass: each collider's own moments turned into the body's axes plus
    // its offset (parallel axes); the diagonal is kept.
    Vector3 inertia{0, 0, 0};
    for (auto& ch : children) {
        float share = ch.volume / totalVolume;
        Vector3 own = InertiaPerKg(ch.c->state_->shape.get()) * share;
        Matrix4x4 R = Matrix4x4::Rotate(ch.rot);
        for (int i = 0; i < 3; ++i) {
            float sum = 0;
            // Diagonal of R·I·Rᵀ. For a part turned 90 degrees about z, the body's x moment takes
            // the part's own y moment.
            for (int k = 0; k < 3; ++k) sum += R(i, k) * R(i, k) * own[k];
            inertia[i] += sum;
        }
        // A part with half the mass at d = (2, 0, 0) adds nothing to x and 0.5 · 4 = 2 to both y
        // and z.
        Vector3 d = ch.centre - com;
        inertia.x += share * (d.y * d.y + d.z * d.z);
        inertia.y += share * (d.x * d.x + d.z * d.z);
        inertia.z += share * (d.x * d.x + d.y * d.y);
    }
    if (children.empty()) inertia = {1, 1, 1};
    const float floor = 1e-6f;
    // Bullet takes a zero moment as infinite resistance to turning about that axis, so each
    // component is kept above zero.
    bs.inertiaPerKg = Vector3::Max(inertia, {floor, floor, floor});
    bs.com = com;

    // Beyond eight parts the compound keeps a bounding-box tree over its children.
    auto compound = std::make_unique<btCompoundShape>(children.size() > 8, int(children.size()));
    for (auto& ch : children) {
        ch.c->state_->childIndex = compound->getNumChildShapes();
        // Children are placed relative to the centre of mass, which is where Bullet has the body's
        // origin.
        compound->addChildShape(ToBt(ch.pos - com, ch.rot), ch.c->state_->shape.get());
    }
    if (!bs.body) {
        btRigidBody::btRigidBodyConstructionInfo info(b->mass_, nullptr, compound.get(),
                                                      ToBt(bs.inertiaPerKg * b->mass_));
        info.m_friction = 0.6f;
        bs.body = std::make_unique<btRigidBody>(info);
        bs.body->setUserPointer(&bs.record);
        bs.body->setLinearVelocity(ToBt(b->velocity_));
        bs.body->setAngularVelocity(ToBt(b->angularVelocity_));
    } else {
        // Reusing the body keeps its velocity and its place in the world; only the shape is
        // exchanged.
        bs.body->setCollisionShape(compound.get());
    }
    if (bs.compound) m.deadShapes.push_back(std::move(bs.compound));
    bs.compound = std::move(compound);
    // Needs bs.inertiaPerKg, so it comes after the inertia has been worked out.
    ApplyBodyFlags(b);
    btTransform T = ToBt(framePos + frameRot * com, frameRot);
    bs.body->setWorldTransform(T);
    // The interpolation pose is set too, or Bullet could take the jump for motion.
    bs.body->setInterpolationWorldTransform(T);
    // The world inertia depends on the rotation just set.
    bs.body->updateInertiaTensor();
    bs.writtenPos = t->position();
    bs.writtenRot = t->rotation();
    bs.stamp = ChainStamp(t);
    bs.builtScale = t->lossyScale();
    if (bs.inBullet) {
        m.world->updateSingleAabb(bs.body.get());
        // Cached contact algorithms were made for the old compound and its children, so they are
        // thrown away.
        m.broadphase->getOverlappingPairCache()->cleanProxyFromPairs(bs.body->getBroadphaseHandle(),
                                                                     m.dispatcher.get());
    }
    // Joints compare this number and rebuild themselves, since their pivots are relative to the
    // centre of mass.
    bs.generation++;
}

void PhysicsWorld::ApplyBodyFlags(Rigidbody* b) {
    BodyState& bs = *b->state_;
    btRigidBody* body = bs.body.get();
    if (!body) return;
    int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    Vector3 inertia = b->customInertia_ ? b->inertia_ : bs.inertiaPerKg * b->mass_;
    if (b->isKinematic_) {
        // Setting a mass of zero makes Bullet flag the body as static, so the collision flags must
        // be written after it.
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setMassProps(b->mass_, ToBt(inertia));
        body->setCollisionFlags(flags);
        // Bullet's ordinary setter does not leave DISABLE_DEACTIVATION, so a body that was
        // kinematic has to be forced back to a state from which it can sleep.
        if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    body->updateInertiaTensor();
    // The flag keeps Bullet from giving this body the world's gravity when it is added or when
    // gravity changes. setGravity uses the body's mass, so the mass must be set first.
    if (b->useGravity_) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBt(gravity_));
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    int c = b->constraints_;
    body->setLinearFactor(
        btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    body->setAngularFactor(
        btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    // The threshold is energy per kilogram, v²/2, while Bullet wants a speed: 0.005 gives 0.1.
    // Negative values count as zero.
    float v = std::sqrt(2 * std::max(0.0f, b->sleepThreshold_));
    body->setSleepingThresholds(v, v);
    // No step has this length, so ApplyDamping cannot skip its work; the drag may have changed.
    bs.dampingDt = -1;
    ApplyDamping(b);
}

void PhysicsWorld::ApplyDamping(Rigidbody* b) {
    BodyState& bs = *b->state_;
    // The result depends on the step length, so it is worked out again only when that changes or
    // ApplyBodyFlags resets it.
    if (!bs.body || bs.dampingDt == lastDt_) return;
    bs.dampingDt = lastDt_;
    float dt = lastDt_;
    // Bullet scales velocity by (1 - d)^dt each step; we want 1 - min(1, drag dt).
    auto damping = [dt](float drag) {
        // With drag 2 and dt 0.02, keep is 0.96 and the damping 1 - 0.96^50, about 0.87. Bullet's
        // (1 - 0.87)^0.02 brings back 0.96 per step.
        float keep = 1 - std::min(1.0f, std::max(0.0f, drag) * dt);
        return keep <= 0 ? 1.0f : 1 - std::pow(keep, 1 / dt);
    };
    bs.body->setDamping(damping(b->drag_), damping(b->angularDrag_));
}

void PhysicsWorld::AddToBullet() {
    Impl& m = *impl_;
    struct Pending {
        std::uint64_t seq;
        Rigidbody* body;
        Collider* collider;
    };
    // Bodies and colliders are gathered first and added in one registration order, so a rebuilt
    // world gets its objects in the same sequence, whatever list they came from.
    std::vector<Pending> pending;
    for (Rigidbody* b : m.bodies)
        if (b->state_->body && !b->state_->inBullet) pending.push_back({b->state_->seq, b, nullptr});
    for (Collider* c : m.colliders) {
        ColliderState& st = *c->state_;
        if (st.inBullet || !st.shape ||
            (st.mode != ColliderMode::Static && st.mode != ColliderMode::BodyTrigger))
            continue;
        if (st.mode == ColliderMode::BodyTrigger && !st.body->state_->body) continue;
        pending.push_back({st.seq, nullptr, c});
    }
    std::sort(pending.begin(), pending.end(),
              [](const Pending& a, const Pending& b) { return a.seq < b.seq; });
    for (auto& p : pending) {
        if (p.body) {
            m.world->addRigidBody(p.body->state_->body.get(), btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
            if (p.body->isKinematic_) p.body->state_->body->forceActivationState(DISABLE_DEACTIVATION);
            p.body->state_->inBullet = true;
            continue;
        }
        Collider* c = p.collider;
        ColliderState& st = *c->state_;
        if (!st.object) st.object = std::make_unique<btCollisionObject>();
        btCollisionObject* o = st.object.get();
        bool onBody = st.mode == ColliderMode::BodyTrigger;
        // Bullet gets a pointer to this record, which lives in the collider's state; PairAllowed
        // reads it back.
        st.record = {onBody ? ObjectKind::BodyTrigger : ObjectKind::Static, c, st.body};
        o->setUserPointer(&st.record);
        o->setCollisionShape(st.shape.get());
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                    (onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
        // Triggers still form pairs and contacts but push nothing.
        if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        btTransform T;
        // The result needs no check: the shape exists and the mode is not Part, so this cannot
        // fail here.
        ShapeWorldTransform(*c, T);
        o->setWorldTransform(T);
        o->setInterpolationWorldTransform(T);
        Transform* ct = c->transform();
        st.lastPos = ct->position();
        st.lastRot = ct->rotation();
        st.poseStamp = 0;
        m.world->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // A trigger on a body starts with its body's sleep state; static objects start asleep.
        o->forceActivationState(onBody ? st.body->state_->body->getActivationState() : ISLAND_SLEEPING);
        // A kinematic body is kept from sleeping, but its trigger gets the ordinary active state
        // instead.
        if (onBody && o->getActivationState() == DISABLE_DEACTIVATION) o->forceActivationState(ACTIVE_TAG);
        st.inBullet = true;
        // Sleeping bodies it overlaps would never notice it.
        WakeBodiesNear(o);
    }
}

void PhysicsWorld::WakeBodiesNear(btCollisionObject* o) {
    struct Wake : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* rec = static_cast<ObjectRecord*>(other->getUserPointer());
            // A trigger's object is separate from its body's, so both are woken. Static colliders
            // have no body in their record and are passed over.
            if (rec && rec->body && rec->body->state_->body) {
                rec->body->state_->body->activate(true);
                other->activate(true);
            }
            return true;
        }
    } wake;
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (proxy) impl_->broadphase->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, wake);
}

// Parts take their pose from the simulated body and the compound as last built; other colliders
// take it from their transform. Returns false, leaving out untouched, without a shape or before
// the part is in a compound.
bool PhysicsWorld::ShapeWorldTransform(const Collider& c, btTransform& out) {
    const ColliderState* st = c.state_.get();
    if (!st || !st->shape) return false;
    if (st->mode == ColliderMode::Part) {
        const BodyState& bs = *st->body->state_;
        if (!bs.body || st->childIndex < 0) return false;
        out = bs.body->getWorldTransform() * bs.compound->getChildTransform(st->childIndex);
        return true;
    }
    Transform* t = c.transform();
    if (c.worldAligned()) {
        out = ToBt(t->position() + st->offset, Quaternion::identity());
    } else {
        Quaternion q = t->rotation();
        out = ToBt(t->position() + q * st->offset, q * st->frame);
    }
    return true;
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::DropJoint(Joint* j) {
    // Leaves the joint registered and dirty, so BuildJoint can make a new constraint when its
    // bodies allow it.
    Impl& m = *impl_;
    JointState& js = *j->state_;
    if (js.constraint) {
        if (js.inBullet) m.world->removeConstraint(js.constraint.get());
        m.deadConstraints.push_back(std::move(js.constraint));
    }
    js.inBullet = false;
    js.bodyA = js.bodyB = nullptr;
    js.dirty = true;
}

void PhysicsWorld::BuildJoint(Joint* j) {
    Impl& m = *impl_;
    JointState& js = *j->state_;
    Rigidbody* a = j->GetComponent<Rigidbody>();
    Rigidbody* b = j->connectedBody();
    // Being in Bullet is required, not just registered, which is why joints are built after
    // AddToBullet.
    auto live = [](Rigidbody* r) { return r && r->state_ && r->state_->inBullet; };
    // A joint whose connected body has been destroyed does not fall back to the world.
    bool lost = !b && j->connectedBody_.RawToken();
    bool usable = live(a) && !lost && (!b || (live(b) && b != a));
    if (!usable) {
        if (js.constraint) DropJoint(j);
        return;
    }
    // Nothing to do if the settings, both bodies and both generations are unchanged. Generation 0
    // stands for the world.
    if (js.constraint && !js.dirty && js.bodyA == a && js.bodyB == b &&
        js.generationA == a->state_->generation && js.generationB == (b ? b->state_->generation : 0))
        return;
    DropJoint(j);

    Transform* ta = a->transform();
    Vector3 worldAnchor = ta->TransformPoint(j->anchor_);
    // The connected anchor is placed when the joint is set up or its settings change, not when a body's
    // colliders change (the bodies may have moved apart by then).
    if (j->autoConfigureConnectedAnchor_ && js.anchorsDirty)
        j->connectedAnchor_ = b ? b->transform()->InverseTransformPoint(worldAnchor) : worldAnchor;
    js.anchorsDirty = false;
    Vector3 worldConnected = b ? b->transform()->TransformPoint(j->connectedAnchor_) : j->connectedAnchor_;
    Quaternion axes = j->JointAxes();
    Quaternion rotA = ta->rotation();
    Joint::Frames f;
    // The anchor in the body's axes, measured from the centre of mass as Bullet expects. An
    // unscaled anchor at (0, 1, 0) with com (0, 0.25, 0) gives (0, 0.75, 0).
    f.pivotA = Quaternion::Inverse(rotA) * (worldAnchor - ta->position()) - a->state_->com;
    f.rotationA = axes;
    if (b) {
        Transform* tb = b->transform();
        Quaternion invB = Quaternion::Inverse(tb->rotation());
        f.pivotB = invB * (worldConnected - tb->position()) - b->state_->com;
        // The same world axes seen from the second body, so the relative rotation at this moment
        // is the joint's zero position.
        f.rotationB = invB * rotA * axes;
    } else {
        // The fixed body sits at the world origin, so world coordinates serve as they are.
        f.pivotB = worldConnected;
        f.rotationB = rotA * axes;
    }
    std::unique_ptr<btTypedConstraint> c;
    try {
        c = j->CreateConstraint(*a->state_->body, b ? *b->state_->body : btTypedConstraint::getFixedBody(),
                                f);
    } catch (const std::exception& e) {
        Debug::LogError(j->TypeName() + " on '" + j->gameObject()->name + "': " + e.what());
    }
    js.dirty = false;
    // Without a constraint the early return above cannot apply, so the joint is tried again
    // whenever Flush next has work.
    if (!c) return;
    // An infinite force means unbreakable. Bullet compares impulses per step, so force is
    // multiplied by the step: 500 at 0.02 s gives 10.
    if (std::isfinite(j->breakForce_))
        c->setBreakingImpulseThreshold(std::max(0.0f, j->breakForce_) * lastDt_);
    // Bullet's argument means "disable collisions between the two", hence the negation.
    m.world->addConstraint(c.get(), !j->enableCollision_);
    js.constraint = std::move(c);
    js.inBullet = true;
    js.bodyA = a;
    js.bodyB = b;
    js.generationA = a->state_->generation;
    js.generationB = b ? b->state_->generation : 0;
    // Sleeping bodies would not react to the new constraint.
    a->state_->body->activate(true);
    if (b) b->state_->body->activate(true);
}

}  // namespace engine

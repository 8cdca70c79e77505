// One physics step: transforms in, packages' forces, the solver, poses out, collision and trigger messages.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_internal;

namespace {

// As a contact's part id, this value says that the index beside it is a position in the world's
// slots table, which names the part of a body that was touched.
constexpr int kSlotMarker = -7;
// Contact points kept this close (metres) still count as touching, so resting contacts do not flicker.
constexpr float kCollisionTouch = 0.01f;

int Depth(const Transform* t) {
    int d = 0;
    for (t = t->parent(); t; t = t->parent()) ++d;
    return d;
}

enum class Phase { Enter, Stay, Exit };

}  // namespace

void PhysicsWorld::SyncTransforms() {
    SyncIn();
}

// Carries changes made to transforms since the last sync into Bullet. The order matters: colliders
// that changed tree are re-attached by the first Flush(), then bodies take their poses, moves and
// part positions, and last come colliders with objects of their own. Stamps make an untouched
// transform cheap to skip.
void PhysicsWorld::SyncIn() {
    Impl& m = *impl_;
    // A collider moved to another tree may have a new body.
    for (Collider* c : m.colliders) {
        ColliderState& st = *c->state_;
        std::uint64_t stamp = ChainStamp(c->transform());
        if (stamp == st.treeStamp) continue;
        st.treeStamp = stamp;
        if (st.root != c->transform()->root()) {
            st.attachDirty = true;
            dirty_ = true;
        }
    }
    Flush();
    for (Rigidbody* b : m.bodies) {
        BodyState& bs = *b->state_;
        if (!bs.inBullet) continue;
        btRigidBody* body = bs.body.get();
        Transform* t = b->transform();
        std::uint64_t stamp = ChainStamp(t);
        if (stamp != bs.stamp) {
            bs.stamp = stamp;
            Vector3 p = t->position();
            Quaternion q = t->rotation();
            // The stamp also changes when only the scale did. Comparing with the pose physics last
            // wrote tells a move by the game from physics' own write, which must not teleport the
            // body.
            if (p != bs.writtenPos || q != bs.writtenRot) Teleport(b, p, q);
            if (t->lossyScale() != bs.builtScale) {
                bs.builtScale = t->lossyScale();
                for (Collider* c : bs.parts) c->state_->shapeDirty = true;
                dirty_ = true;
            }
        }
        if (bs.hasMovePos || bs.hasMoveRot) {
            // A move may set only position or only rotation; the other half keeps the simulated
            // value.
            Vector3 mp = bs.hasMovePos ? bs.movePos : bs.currPos;
            Quaternion mq = bs.hasMoveRot ? bs.moveRot : bs.currRot;
            bs.hasMovePos = bs.hasMoveRot = false;
            if (b->isKinematic_) {
                // Only the target: the step turns the move into the body's velocity.
                body->setWorldTransform(ToBt(mp + mq * bs.com, mq));
                m.world->updateSingleAabb(body);
            } else {
                Teleport(b, mp, mq);
                t->SetPositionAndRotation(mp, mq);
                // Read back and not copied from mp and mq, since going through a parent may round
                // them and the later comparisons are exact. The stamp is taken after the write for
                // the same reason: the next sync must not see a move.
                bs.writtenPos = t->position();
                bs.writtenRot = t->rotation();
                bs.stamp = ChainStamp(t);
            }
        }
        // Solid parts that moved on the body.
        bool moved = false;
        for (Collider* c : bs.parts) {
            ColliderState& cs = *c->state_;
            Transform* ct = c->transform();
            if (cs.childIndex < 0 || ct == t) continue;
            std::uint64_t partStamp = ChainStamp(ct, t);
            if (partStamp == cs.partStamp) continue;
            cs.partStamp = partStamp;
            if (ct->lossyScale() != cs.builtScale) {
                cs.shapeDirty = true;
                dirty_ = true;
                continue;
            }
            Quaternion inv = Quaternion::Inverse(t->rotation());
            Quaternion relRot = inv * ct->rotation();
            // The part's pose relative to the body. A body at (5, 0, 0) without rotation and a
            // part at (6, 2, 0) give (1, 2, 0). Moving the whole body leaves this unchanged, and
            // the compound is not touched.
            Vector3 relPos = inv * (ct->position() - t->position());
            if (relPos == cs.lastPos && relRot == cs.lastRot) continue;
            cs.lastPos = relPos;
            cs.lastRot = relRot;
            // Children are placed relative to the centre of mass, hence the - bs.com. The false
            // puts off recomputing the compound's box, which is done once after the loop.
            bs.compound->updateChildTransform(
                cs.childIndex, ToBt(relPos + relRot * cs.offset - bs.com, relRot * cs.frame), false);
            moved = true;
        }
        if (moved) {
            bs.compound->recalculateLocalAabb();
            m.world->updateSingleAabb(body);
        }
        if (!b->isKinematic_) {
            btVector3 w = body->getAngularVelocity();
            // Scales the spin down and keeps its axis: at limit 7, a speed of 14 is halved. A
            // negative limit counts as 0, and a body at rest never reaches the division.
            float limit = std::max(0.0f, b->maxAngularVelocity_);
            if (w.length2() > limit * limit) body->setAngularVelocity(w * (limit / w.length()));
        }
        ApplyDamping(b);
        // Kept for the messages: after the solver has run, the velocity at impact is gone, and
        // relativeVelocity is built from this one.
        bs.preStepVelocity = body->getLinearVelocity();
    }
    if (dirty_) Flush();
    // Colliders with objects of their own: moved ones, and triggers on moving bodies.
    for (Collider* c : m.colliders) {
        ColliderState& st = *c->state_;
        if (!st.inBullet) continue;
        btCollisionObject* o = st.object.get();
        // The trigger's object sleeps and wakes with its body. This comes before the stamp test
        // because a body can fall asleep without its transform changing.
        if (st.mode == ColliderMode::BodyTrigger) {
            btRigidBody* body = st.body->state_->body.get();
            o->forceActivationState(body->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
        }
        Transform* t = c->transform();
        std::uint64_t stamp = ChainStamp(t);
        if (stamp == st.poseStamp) continue;
        st.poseStamp = stamp;
        if (!c->worldAligned() && t->lossyScale() != st.builtScale) {
            st.shapeDirty = true;
            dirty_ = true;
            // Clearing the stamp makes the next sync compare the pose again once the shape has
            // been rebuilt.
            st.poseStamp = 0;
            continue;
        }
        Vector3 p = t->position();
        Quaternion q = t->rotation();
        if (p == st.lastPos && q == st.lastRot) continue;
        st.lastPos = p;
        st.lastRot = q;
        btTransform T;
        ShapeWorldTransform(*c, T);
        o->setWorldTransform(T);
        m.world->updateSingleAabb(o);
        // A sleeping body would not notice that the ground beside it has moved.
        if (st.mode == ColliderMode::Static) WakeBodiesNear(o);
    }
    if (dirty_) Flush();
}

// Places the body at once, keeping its velocities. The interpolation transform is set too, so that
// Bullet sees no motion in the jump, and the previous and current poses become equal, so that
// ApplyInterpolation does not draw the body sliding across. The Transform itself is left to the
// caller.
void PhysicsWorld::Teleport(Rigidbody* b, const Vector3& p, const Quaternion& q) {
    BodyState& bs = *b->state_;
    btRigidBody* body = bs.body.get();
    btTransform T = ToBt(p + q * bs.com, q);
    body->setWorldTransform(T);
    body->setInterpolationWorldTransform(T);
    body->setInterpolationLinearVelocity(body->getLinearVelocity());
    body->setInterpolationAngularVelocity(body->getAngularVelocity());
    body->updateInertiaTensor();
    if (bs.inBullet) impl_->world->updateSingleAabb(body);
    body->activate(true);
    bs.writtenPos = bs.prevPos = bs.currPos = p;
    bs.writtenRot = bs.prevRot = bs.currRot = q;
}

void PhysicsWorld::SyncOut() {
    Impl& m = *impl_;
    struct Write {
        int depth;
        Rigidbody* b;
        Vector3 p;
        Quaternion q;
    };
    std::vector<Write> writes;
    bool nested = false;
    for (Rigidbody* b : m.bodies) {
        BodyState& bs = *b->state_;
        if (!bs.inBullet) continue;
        const btTransform& T = bs.body->getWorldTransform();
        Quaternion q = FromBt(T.getRotation());
        // Bullet's origin is the centre of mass, so this undoes the p + q * com of Teleport. With
        // com (0, 0.5, 0) and no rotation, a body at (1, 0.5, 0) gives (1, 0, 0).
        Vector3 p = FromBt(T.getOrigin()) - q * bs.com;
        // Done before the early continue, so a body at rest gets equal previous and current poses
        // and interpolation holds it still.
        bs.prevPos = bs.currPos;
        bs.prevRot = bs.currRot;
        bs.currPos = p;
        bs.currRot = q;
        if (p == bs.writtenPos && q == bs.writtenRot) continue;
        int d = Depth(b->transform());
        nested |= d > 0;
        writes.push_back({d, b, p, q});
    }
    // Parents first, so a body below another lands where its own simulation put it.
    if (nested)
        std::stable_sort(writes.begin(), writes.end(), [](auto& x, auto& y) { return x.depth < y.depth; });
    for (auto& w : writes) {
        Transform* t = w.b->transform();
        t->SetPositionAndRotation(w.p, w.q);
        w.b->state_->writtenPos = t->position();
        w.b->state_->writtenRot = t->rotation();
    }
    // Stamps after every write: a body below another was moved by its parent's write too.
    for (auto& w : writes) w.b->state_->stamp = ChainStamp(w.b->transform());
}

void PhysicsWorld::BeginFrame() {
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    bool any = false;
    for (Rigidbody* b : impl_->bodies) any |= b->interpolation_ == RigidbodyInterpolation::Interpolate;
    if (!any) return;
    const ClockState& c = e->clock;
    // The accumulator does not yet hold this frame's time. With a step of 0.02 and 0.005 left
    // over, a frame of 0.01 makes 0.015: no step is due and alpha is 0.75. A frame of 0.016 makes
    // 0.021, so steps follow. The 1e-9 absorbs rounding.
    double ahead = c.accumulator + c.deltaTime;
    if (ahead + 1e-9 >= c.fixedDeltaTime)
        RestorePhysicsPoses();  // steps follow: they start from the simulated poses
    else
        ApplyInterpolation(float(ahead / c.fixedDeltaTime));
}

void PhysicsWorld::RestorePhysicsPoses() {
    for (Rigidbody* b : impl_->bodies) {
        BodyState& bs = *b->state_;
        if (b->interpolation_ != RigidbodyInterpolation::Interpolate || !bs.inBullet) continue;
        Transform* t = b->transform();
        if (t->position() != bs.writtenPos || t->rotation() != bs.writtenRot) continue;  // moved by the game
        t->SetPositionAndRotation(bs.currPos, bs.currRot);
        // Without these the next SyncIn would take the restored pose for a move by the game and
        // teleport the body.
        bs.writtenPos = t->position();
        bs.writtenRot = t->rotation();
        bs.stamp = ChainStamp(t);
    }
}

void PhysicsWorld::ApplyInterpolation(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    for (Rigidbody* b : impl_->bodies) {
        BodyState& bs = *b->state_;
        if (b->interpolation_ != RigidbodyInterpolation::Interpolate || !bs.inBullet) continue;
        Transform* t = b->transform();
        if (t->position() != bs.writtenPos || t->rotation() != bs.writtenRot) continue;
        // The pose shown lies between the last two steps: from x = 1 to x = 2, an alpha of 0.25
        // shows 1.25. currPos and currRot stay as simulated, for RestorePhysicsPoses to put back.
        t->SetPositionAndRotation(Vector3::LerpUnclamped(bs.prevPos, bs.currPos, alpha),
                                  Quaternion::SlerpUnclamped(bs.prevRot, bs.currRot, alpha));
        bs.writtenPos = t->position();
        bs.writtenRot = t->rotation();
        bs.stamp = ChainStamp(t);
    }
}

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0)) return;
    Impl& m = *impl_;
    lastDt_ = dt;
    SyncIn();
    beforeStep.Raise(dt);
    // Handlers of beforeStep may have changed bodies or colliders, and the solver must see that.
    Flush();
    for (Joint* j : m.joints)
        if (j->state_->inBullet) j->UpdateConstraint(*j->state_->constraint, dt);
    // Zero substeps makes Bullet advance by exactly dt in one go, without its own time
    // accumulator.
    m.world->stepSimulation(dt, 0, dt);
    ++steps_;
    SyncOut();
    // Joints pulled harder than their break force have switched themselves off in the solver.
    std::vector<Joint*> broken;
    // Collected first, because dropping a joint while walking m.joints could upset the loop.
    for (Joint* j : m.joints)
        if (j->state_->inBullet && !j->state_->constraint->isEnabled()) broken.push_back(j);
    for (Joint* j : broken) {
        DropJoint(j);
        Destroy(j);
    }
    afterStep.Raise(dt);
    GatherAndDispatch();
    if (Engine* e = Engine::TryCurrent()) {
        const ClockState& c = e->clock;
        // True after the last step of a frame. While a full step is still due, transforms stay at
        // the simulated poses for it to start from.
        if (c.accumulator + 1e-9 < c.fixedDeltaTime)
            ApplyInterpolation(float(c.accumulator / c.fixedDeltaTime));
    }
}

// ---------------------------------------------------------------- messages

void PhysicsWorld::GatherAndDispatch() {
    Impl& m = *impl_;
    struct Found {
        Collider* a;
        Collider* b;
        bool trigger;
        std::vector<ContactPoint> contacts;  // as seen from a
        Vector3 impulse;                     // on a
    };
    // Pairs touching after this step, keyed by seq with the lower one first, so a pair has one
    // entry whichever way round Bullet reports it. The map's order also fixes the order of
    // messages within each phase.
    std::map<Impl::PairKey, Found> now;
    auto colliderOf = [&](const btCollisionObject* o, int partId, int index) -> Collider* {
        auto* rec = static_cast<const ObjectRecord*>(o->getUserPointer());
        if (!rec) return nullptr;
        if (rec->kind != ObjectKind::Body) return rec->collider;
        if (partId != kSlotMarker || index < 0 || std::size_t(index) >= m.slots.size()) return nullptr;
        return m.slots[std::size_t(index)];
    };
    auto ownerObject = [](Collider* c) -> const btCollisionObject* {
        ColliderState& st = *c->state_;
        if (st.mode == ColliderMode::Part) return st.body->state_->body.get();
        return st.object.get();
    };
    int manifolds = m.dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* pm = m.dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = pm->getBody0();
        const btCollisionObject* o1 = pm->getBody1();
        for (int k = 0; k < pm->getNumContacts(); ++k) {
            const btManifoldPoint& pt = pm->getContactPoint(k);
            Collider* c0 = colliderOf(o0, pt.m_partId0, pt.m_index0);
            Collider* c1 = colliderOf(o1, pt.m_partId1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->state_->seq || !c1->state_->seq) continue;
            // Puts c0 on the side of o0, since the sign of the normal below relies on it. A
            // contact whose colliders no longer belong to these two objects is skipped.
            if (ownerObject(c0) != o0) std::swap(c0, c1);
            if (ownerObject(c0) != o0 || ownerObject(c1) != o1) continue;
            bool trigger = c0->isTrigger() || c1->isTrigger();
            float d = float(pt.getDistance());
            // A trigger needs real overlap, while solid contacts count up to kCollisionTouch
            // apart.
            if (trigger ? d >= 0 : d > kCollisionTouch) continue;
            bool firstIs0 = c0->state_->seq < c1->state_->seq;
            Collider* a = firstIs0 ? c0 : c1;
            Collider* b = firstIs0 ? c1 : c0;
            auto [it, fresh] = now.try_emplace({a->state_->seq, b->state_->seq});
            Found& f = it->second;
            if (fresh) f = Found{a, b, trigger, {}, {}};
            if (trigger) continue;
            // Bullet's normal points from body 1 to body 0.
            Vector3 n = FromBt(pt.m_normalWorldOnB);
            // The normal is kept pointing towards a. If c0 has seq 9 and c1 has seq 4, a is c1, so
            // (0, 1, 0) becomes (0, -1, 0). The impulse sum uses the same direction and so acts on
            // a.
            if (!firstIs0) n = -n;
            Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            f.contacts.push_back({point, n, a, b, d});
            f.impulse += n * float(pt.m_appliedImpulse);
        }
    }
    // Who may hear of a pair: triggers need a body on one side, collisions a dynamic one.
    auto bodyOf = [](Collider* c) { return c->state_->body; };
    auto dynamicSide = [&](Collider* c) { return bodyOf(c) && !bodyOf(c)->isKinematic(); };
    // Unheard pairs leave the map before it is compared with the last step, so a pair whose bodies
    // have all turned kinematic ends with a collision exit.
    for (auto it = now.begin(); it != now.end();) {
        Found& f = it->second;
        bool heard = f.trigger ? (bodyOf(f.a) || bodyOf(f.b)) : (dynamicSide(f.a) || dynamicSide(f.b));
        it = heard ? std::next(it) : now.erase(it);
    }

    // Holds references that read as null once a collider is destroyed, since handlers run while
    // later messages still wait.
    struct Message {
        Phase phase;
        bool trigger;
        Ref<Collider> a, b;
        Collision forA, forB;
    };
    std::vector<Message> exits, enters, stays;
    auto velocityOf = [&](Collider* c) {
        Rigidbody* r = bodyOf(c);
        return r && r->state_->body ? FromBt(r->state_->preStepVelocity) : Vector3();
    };
    auto describe = [&](Collider* self, Collider* other, Collision& out) {
        Rigidbody* ob = bodyOf(other);
        out.collider = other;
        out.rigidbody = ob;
        out.gameObject = ob ? ob->gameObject() : other->gameObject();
        out.transform = out.gameObject->transform();
        // Velocity of the other as seen from self: falling at (0, -3, 0) onto a collider without a
        // body gives (0, 3, 0).
        out.relativeVelocity = velocityOf(other) - velocityOf(self);
    };
    auto makeMessage = [&](Phase phase, bool trigger, Collider* a, Collider* b, const Found* f) {
        Message msg{phase, trigger, a, b, {}, {}};
        if (!trigger) {
            describe(a, b, msg.forA);
            describe(b, a, msg.forB);
            // Exits come without contacts, so theirs stay empty. For b everything is mirrored:
            // impulse and normals are negated and the two colliders change places.
            if (f) {
                msg.forA.contacts = f->contacts;
                msg.forA.impulse = f->impulse;
                msg.forB.impulse = -f->impulse;
                msg.forB.contacts.reserve(f->contacts.size());
                for (const ContactPoint& cp : f->contacts)
                    msg.forB.contacts.push_back(
                        {cp.point, -cp.normal, cp.otherCollider, cp.thisCollider, cp.separation});
            }
        }
        return msg;
    };
    for (auto& [key, old] : m.touching) {
        auto it = now.find(key);
        // A pair that turned from solid to trigger, or back, counts as ended and begun: it gets an
        // exit of the old kind and an enter of the new.
        bool kept = it != now.end() && it->second.trigger == old.trigger;
        if (!kept && old.a && old.b)
            exits.push_back(makeMessage(Phase::Exit, old.trigger, old.a, old.b, nullptr));
    }
    for (auto& [key, f] : now) {
        auto it = m.touching.find(key);
        bool was = it != m.touching.end() && it->second.trigger == f.trigger;
        (was ? stays : enters)
            .push_back(makeMessage(was ? Phase::Stay : Phase::Enter, f.trigger, f.a, f.b, &f));
    }
    // The new set is stored before the first handler runs, and the messages carry their own copies
    // of the data.
    m.touching.clear();
    for (auto& [key, f] : now) m.touching[key] = Impl::Touching{f.a, f.b, f.trigger};

    Engine& engine = Engine::Current();
    auto send = [&](const Message& msg, Collider* self, Collider* other, const Collision& data) {
        // The collider's own object hears first, then the body's if it is a different one, so
        // neither is told twice.
        GameObject* targets[2] = {self->gameObject(), nullptr};
        if (Rigidbody* r = bodyOf(self); r && r->gameObject() != targets[0]) targets[1] = r->gameObject();
        for (GameObject* g : targets) {
            if (!g || !g->activeInHierarchy() || !g->IsLive()) continue;
            // A snapshot of references, because a handler may add, remove or destroy components
            // during the loop.
            std::vector<Ref<Component>> receivers;
            for (auto& comp : g->Components()) receivers.emplace_back(comp.get());
            for (auto& ref : receivers) {
                Component* comp = ref.get();
                if (!comp || !g->activeInHierarchy()) continue;
                if (msg.trigger) {
                    switch (msg.phase) {
                        case Phase::Enter:
                            engine.SafeCall(comp, "OnTriggerEnter", [&] { comp->OnTriggerEnter(*other); });
                            break;
                        case Phase::Stay:
                            engine.SafeCall(comp, "OnTriggerStay", [&] { comp->OnTriggerStay(*other); });
                            break;
                        case Phase::Exit:
                            engine.SafeCall(comp, "OnTriggerExit", [&] { comp->OnTriggerExit(*other); });
                            break;
                    }
                } else {
                    switch (msg.phase) {
                        case Phase::Enter:
                            engine.SafeCall(comp, "OnCollisionEnter", [&] { comp->OnCollisionEnter(data); });
                            break;
                        case Phase::Stay:
                            engine.SafeCall(comp, "OnCollisionStay", [&] { comp->OnCollisionStay(data); });
                            break;
                        case Phase::Exit:
                            engine.SafeCall(comp, "OnCollisionExit", [&] { comp->OnCollisionExit(data); });
                            break;
                    }
                }
                // The collider that was told about may have been destroyed by a handler.
                if (!msg.a || !msg.b) return;
            }
        }
    };
    dispatching_ = true;
    for (auto* group : {&exits, &enters, &stays})
        for (const Message& msg : *group) {
            // Checked again before each side, as a handler of an earlier message, or of side a,
            // may have destroyed either collider.
            if (!msg.a || !msg.b) continue;
            send(msg, msg.a.get(), msg.b.get(), msg.forA);
            if (!msg.a || !msg.b) continue;
            send(msg, msg.b.get(), msg.a.get(), msg.forB);
        }
    dispatching_ = false;
}

// ---------------------------------------------------------------- terrain edits

void PhysicsWorld::GeometryChanged(Collider& c, const Bounds& region) {
    // After an edit of the surface, wakes the bodies whose boxes meet the region and clears their
    // contacts with this collider. A collider that is not in the world has no contacts to clear.
    Impl& m = *impl_;
    ColliderState* st = c.state_.get();
    if (!st || !st->inBullet) return;
    struct Collect : btBroadphaseAabbCallback {
        std::vector<btCollisionObject*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } collect;
    m.broadphase->aabbTest(ToBt(region.min()), ToBt(region.max()), collect);
    btBroadphaseProxy* self = st->object->getBroadphaseHandle();
    btOverlappingPairCache* pairs = m.broadphase->getOverlappingPairCache();
    for (btCollisionObject* o : collect.found) {
        if (o == st->object.get()) continue;
        auto* rec = static_cast<ObjectRecord*>(o->getUserPointer());
        if (!rec || !rec->body) continue;
        // o may be a trigger's object and not the body's own, so both are woken.
        if (btRigidBody* body = rec->body->state_->body.get()) body->activate(true);
        o->activate(true);
        // Cached contact points on the old surface would hold the body up: drop them.
        if (btBroadphasePair* pair = pairs->findPair(o->getBroadphaseHandle(), self))
            pairs->cleanOverlappingPair(*pair, m.dispatcher.get());
    }
}

}  // namespace engine

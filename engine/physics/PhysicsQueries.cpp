// Scene queries: rays, swept spheres and overlaps, tested collider by collider so every hit names the
// collider it touched (a body's parts included).
#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Heightfield.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_internal;

namespace {

// The part [t0, t1] of the segment origin + dir * t, t in [0, length], inside the box.
bool ClipToBox(const Vector3& origin, const Vector3& dir, float length, const btVector3& mn,
               const btVector3& mx, float& t0, float& t1) {
    // Each axis narrows [t0, t1] in turn, and what is left after three axes is the part inside the
    // box. With length 8, an origin 5 before a slab 10 thick and dir 1 along that axis, the slab
    // spans 5 to 15 and the result is [5, 8].
    t0 = 0;
    t1 = length;
    for (int i = 0; i < 3; ++i) {
        float o = origin[i], d = dir[i], lo = float(mn[i]), hi = float(mx[i]);
        // A direction parallel to this pair of faces never crosses them, so the origin alone
        // decides: outside is a miss, inside leaves the interval as it is. This also keeps the
        // divisions below away from zero.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        float a = (lo - o) / d, b = (hi - o) / d;
        // A negative direction meets the high face first. From 12 towards a slab of 0 to 10 with d
        // = -1, a is 12 and b is 2; swapped, they give entry 2 and exit 12.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Collects the objects whose broadphase boxes the ray may cross, without testing their shapes. The
// constructor fills the base class fields that Bullet's tree walk reads: inverse direction, signs
// and length. They belong to a unit direction, so m_lambda_max is in world units; a zero-length
// segment gets an arbitrary axis and length 0.
struct RayCollect : btBroadphaseRayCallback {
    std::vector<btCollisionObject*> found;
    RayCollect(const btVector3& from, const btVector3& to) {
        btVector3 d = to - from;
        btScalar len = d.length();
        d = len > 0 ? d / len : btVector3(0, 0, 1);
        for (int i = 0; i < 3; ++i)
            m_rayDirectionInverse[i] = d[i] == btScalar(0) ? BT_LARGE_FLOAT : 1 / d[i];
        m_signs[0] = m_rayDirectionInverse[0] < 0;
        m_signs[1] = m_rayDirectionInverse[1] < 0;
        m_signs[2] = m_rayDirectionInverse[2] < 0;
        m_lambda_max = len;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

struct BoxCollect : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// The closest hit on one shape.
struct OneRay : btCollisionWorld::RayResultCallback {
    const btTransform* shapeTransform = nullptr;
    btVector3 normal{0, 1, 0};
    int part = -1, triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Returning the new fraction tells Bullet to ignore anything farther along the ray, so the
        // fields end up holding the nearest hit of this cast.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : shapeTransform->getBasis() * r.m_hitNormalLocal;
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
};

// Sweep counterpart of OneRay that also keeps the hit point. hasHit() in this base class only asks
// whether the fraction is below 1, while the ray callback's looks at m_collisionObject, so no
// object needs storing here.
struct OneSweep : btCollisionWorld::ConvexResultCallback {
    const btTransform* shapeTransform = nullptr;
    btVector3 normal{0, 1, 0}, point{0, 0, 0};
    int part = -1, triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : shapeTransform->getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return m_closestHitFraction;
    }
};


// Bullet casts rays against convex shapes iteratively, which misses or lands centimetres off on boxes
// the size of a map. Boxes get an exact slab test; other convex shapes use the GJK cast.
void RayTestShape(const btTransform& fromT, const btTransform& toT, btCollisionObject* owner,
                  const btCollisionShape* shape, const btTransform& T, OneRay& cb) {
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        btCollisionWorld::rayTestSingle(fromT, toT, owner, shape, T, cb);
        return;
    }
    // The box is tested in its own space, where its faces lie at plus and minus half on each axis.
    // T is rigid, so a fraction along the segment means the same there as in the world.
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform inv = T.inverse();
    const btVector3 a = inv * fromT.getOrigin(), b = inv * toT.getOrigin();
    const btVector3 d = b - a;
    // enter is the latest entry over the three slabs and leave the earliest exit. With half 1, x
    // running from -3 to 1 and the other axes inside, t1 is 0.5 and t2 is 1, so the hit is at
    // fraction 0.5 on the face with normal -x.
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return;
            continue;
        }
        btScalar t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
        btScalar face = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            face = 1;
        }
        // Only an entry past the start counts. A start inside gives a negative t1 on each axis the
        // ray moves along, so axis stays -1 and the check after the loop rejects it.
        if (t1 > enter) {
            enter = t1;
            axis = i;
            sign = face;
        }
        leave = std::min(leave, t2);
        if (enter > leave) return;
    }
    // A ray that starts inside the box does not hit it.
    if (axis < 0 || enter >= cb.m_closestHitFraction) return;
    btVector3 localNormal(0, 0, 0);
    localNormal[axis] = sign;
    // Reporting through addSingleResult lets callers treat boxes like other shapes. The owner must
    // be passed because hasHit() depends on it, and the normal is already in world space, hence
    // the true.
    btCollisionWorld::LocalRayResult r(owner, nullptr, T.getBasis() * localNormal, enter);
    cb.addSingleResult(r, true);
}

}  // namespace

namespace {

// Fills what all hits share; the callers then hand the struct to CompleteHit with the part,
// triangle and local point. The reset clears whatever an earlier query left in it. On a body,
// transform is the body's and only collider names the part.
void FillHit(RaycastHit& hit, Collider* c, const Vector3& point, const Vector3& normal, float distance) {
    hit = RaycastHit{};
    hit.point = point;
    hit.normal = normal.normalized();
    hit.distance = distance;
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
}

}  // namespace

// One shape to test: the collider to report, the Bullet object that carries it and the shape's
// world transform. For a part of a body that transform is the child's, not the owner's.
struct PhysicsWorld::ShapeRef {
    Collider* collider;
    btCollisionObject* owner;
    btTransform transform;
};

// Turns one broadphase object into its colliders. A body's object stands for all its parts, each
// placed by its child transform in the compound; an object of another kind carries at most one
// collider. out is cleared first, so callers reuse one vector over their loop.
void PhysicsWorld::ShapesOf(btCollisionObject* o, std::vector<ShapeRef>& out) {
    out.clear();
    auto* rec = static_cast<ObjectRecord*>(o->getUserPointer());
    if (!rec) return;
    if (rec->kind != ObjectKind::Body) {
        if (rec->collider) out.push_back({rec->collider, o, o->getWorldTransform()});
        return;
    }
    BodyState& bs = *rec->body->state_;
    // A negative childIndex means the part has no child in the compound, so there is no transform
    // to ask for.
    for (Collider* c : bs.parts)
        if (int i = c->state_->childIndex; i >= 0)
            out.push_back({c, o, o->getWorldTransform() * bs.compound->getChildTransform(i)});
}

// A ray clipped to the world's box (so long rays keep their precision), as Bullet's sweep ends.
struct PhysicsWorld::RaySegment {
    // Bullet's fractions run over the clipped segment, so Distance() is needed to measure from the
    // ray's origin. With t0 = 5 and t1 = 8, fraction 0.5 is distance 6.5.
    Vector3 dir;
    float t0 = 0, t1 = 0;
    btTransform fromT, toT;
    float Distance(btScalar fraction) const { return t0 + float(fraction) * (t1 - t0); }
};

// False when the ray is empty or misses the world.
template <class Visit>
bool PhysicsWorld::VisitRayShapes(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                                  Visit&& visit) {
    Impl& m = *impl_;
    // Written as a negation so that a NaN distance is refused too.
    if (!(maxDistance > 0) || ray.direction == Vector3::zero()) return false;
    bool wantTriggers = triggers == QueryTriggerInteraction::Collide ||
                        (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    RaySegment seg;
    seg.dir = ray.direction.normalized();
    btVector3 mn, mx;
    // The clip uses the box round everything in the broadphase, padded a little so that rounding
    // does not cut off a face lying on its border. An infinite reach first becomes the largest
    // float, and the clip then brings it down to the world's size.
    m.broadphase->getBroadphaseAabb(mn, mx);
    btVector3 pad(0.1f, 0.1f, 0.1f);
    float length = std::isfinite(maxDistance) ? maxDistance : std::numeric_limits<float>::max();
    if (!ClipToBox(ray.origin, seg.dir, length, mn - pad, mx + pad, seg.t0, seg.t1)) return false;
    btVector3 from = ToBt(ray.origin + seg.dir * seg.t0), to = ToBt(ray.origin + seg.dir * seg.t1);
    seg.fromT = btTransform(btQuaternion::getIdentity(), from);
    seg.toT = btTransform(btQuaternion::getIdentity(), to);
    RayCollect candidates(from, to);
    m.broadphase->rayTest(from, to, candidates);
    std::vector<ShapeRef> shapes;
    // Layers and triggers are judged per collider, since parts of one body may differ in both.
    // Visits follow the broadphase and not distance, so a visitor that wants the nearest hit must
    // compare fractions itself.
    for (btCollisionObject* o : candidates.found) {
        ShapesOf(o, shapes);
        for (ShapeRef& sr : shapes) {
            Collider* c = sr.collider;
            if (!LayerMask::Contains(layerMask, c->gameObject()->layer) || (c->isTrigger() && !wantTriggers))
                continue;
            visit(sr, seg);
        }
    }
    return true;
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers,
                           RaycastHit* hit) {
    Flush();
    // All shapes are tested against the same clipped segment, so their fractions compare directly.
    // The comparison is strict, so on a tie the collider visited first stays.
    btScalar best = 1;
    Collider* bestCollider = nullptr;
    OneRay bestHit;
    btTransform bestTransform = btTransform::getIdentity();
    RaySegment bestSeg;
    VisitRayShapes(ray, maxDistance, layerMask, triggers,
                   [&](ShapeRef& sr, const RaySegment& seg) {
                       OneRay cb;
                       cb.shapeTransform = &sr.transform;
                       // Seeding with the best so far lets the shape test give up on anything
                       // farther. A miss can still be told apart, as hasHit() looks at the
                       // collision object and not at the fraction.
                       cb.m_closestHitFraction = best;
                       RayTestShape(seg.fromT, seg.toT, sr.owner, sr.collider->state_->shape.get(), sr.transform, cb);
                       if (cb.hasHit() && cb.m_closestHitFraction < best) {
                           best = cb.m_closestHitFraction;
                           bestCollider = sr.collider;
                           bestHit = cb;
                           bestTransform = sr.transform;
                           bestSeg = seg;
                       }
                   });
    if (!bestCollider) return false;
    if (hit) {
        float distance = bestSeg.Distance(best);
        Vector3 point = ray.origin + bestSeg.dir * distance;
        FillHit(*hit, bestCollider, point, FromBt(bestHit.normal), distance);
        bestCollider->CompleteHit(*hit, bestHit.part, bestHit.triangle,
                                  FromBt(bestTransform.invXform(ToBt(point))));
    }
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    Flush();
    VisitRayShapes(ray, maxDistance, layerMask, triggers,
                   [&](ShapeRef& sr, const RaySegment& seg) {
                       // Each shape gets a fresh callback with the default fraction of 1, so no
                       // collider hides another and each visited shape adds at most its nearest
                       // hit.
                       OneRay cb;
                       cb.shapeTransform = &sr.transform;
                       RayTestShape(seg.fromT, seg.toT, sr.owner, sr.collider->state_->shape.get(), sr.transform, cb);
                       if (!cb.hasHit()) return;
                       float distance = seg.Distance(cb.m_closestHitFraction);
                       Vector3 point = ray.origin + seg.dir * distance;
                       RaycastHit h;
                       FillHit(h, sr.collider, point, FromBt(cb.normal), distance);
                       sr.collider->CompleteHit(h, cb.part, cb.triangle, FromBt(sr.transform.invXform(ToBt(point))));
                       hits.push_back(h);
                   });
    // Hits at equal distance are ordered by seq, so the result does not depend on the order in
    // which the broadphase found them.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance
                                        : a.collider->state_->seq < b.collider->state_->seq;
    });
    return hits;
}

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask,
                              QueryTriggerInteraction triggers, RaycastHit* hit) {
    Flush();
    Impl& m = *impl_;
    if (!(maxDistance > 0) || !(radius > 0) || ray.direction == Vector3::zero()) return false;
    bool wantTriggers = triggers == QueryTriggerInteraction::Collide ||
                        (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    Vector3 dir = ray.direction.normalized();
    btVector3 mn, mx;
    m.broadphase->getBroadphaseAabb(mn, mx);
    // The sphere's surface reaches an object up to one radius before its centre does, so the
    // world's box grows by the radius as well.
    btVector3 pad(radius + 0.1f, radius + 0.1f, radius + 0.1f);
    float t0, t1;
    float length = std::isfinite(maxDistance) ? maxDistance : std::numeric_limits<float>::max();
    if (!ClipToBox(ray.origin, dir, length, mn - pad, mx + pad, t0, t1)) return false;
    // The sweep starts at the origin (a start inside the world box is what decides what it overlaps).
    t1 = std::min(t1, length);
    btSphereShape sphere(radius);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * t1);
    btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    BoxCollect candidates;
    btVector3 r(radius, radius, radius);
    // The box round both ends of the sweep, grown by the radius. For a long diagonal sweep it is
    // much larger than the path, and the sweep against each shape weeds out the extra candidates.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    m.broadphase->aabbTest(lo - r, hi + r, candidates);

    btScalar best = 1;
    Collider* bestCollider = nullptr;
    OneSweep bestHit;
    btTransform bestTransform = btTransform::getIdentity();
    std::vector<ShapeRef> shapes;
    for (btCollisionObject* o : candidates.found) {
        ShapesOf(o, shapes);
        for (ShapeRef& sr : shapes) {
            Collider* c = sr.collider;
            btCollisionObject* owner = sr.owner;
            const btTransform& T = sr.transform;
            if (!LayerMask::Contains(layerMask, c->gameObject()->layer) || (c->isTrigger() && !wantTriggers))
                continue;
            OneSweep cb;
            cb.shapeTransform = &T;
            cb.m_closestHitFraction = best;
            const btCollisionShape* shape = c->state_->shape.get();
            if (auto* field = sampledTerrainContacts_ ? dynamic_cast<const HeightfieldShape*>(shape) : nullptr) {
                // Terrains: the swept sphere against the cells along its path only.
                SweepHit h;
                // The field is swept in its own space: both ends go in through the inverse
                // transform, and the hit comes back through T, the point with the translation and
                // the normal with the rotation alone.
                if (SweepSphere(*field, T.invXform(from), T.invXform(to), radius, h)) {
                    cb.m_closestHitFraction = h.fraction;
                    cb.point = T * h.point;
                    cb.normal = T.getBasis() * h.normal;
                    cb.part = h.part;
                    cb.triangle = h.triangle;
                } else {
                    // cb was seeded with best, which may already be below 1, and hasHit() would
                    // take that for a hit.
                    cb.m_closestHitFraction = 1;
                }
            } else {
                btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, owner, shape, T, cb, 0);
            }
            // A sphere that starts inside a collider does not report it.
            if (cb.hasHit() && cb.m_closestHitFraction > 0 && cb.m_closestHitFraction < best) {
                best = cb.m_closestHitFraction;
                bestCollider = c;
                bestHit = cb;
                bestTransform = T;
            }
        }
    }
    if (!bestCollider) return false;
    if (hit) {
        Vector3 point = FromBt(bestHit.point);
        // The sweep starts at the ray's origin, so unlike in Raycast there is no t0 to add: t1 =
        // 20 and best = 0.25 give 5.
        FillHit(*hit, bestCollider, point, FromBt(bestHit.normal), float(best) * t1);
        bestCollider->CompleteHit(*hit, bestHit.part, bestHit.triangle,
                                  FromBt(bestTransform.invXform(ToBt(point))));
    }
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& centre, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    Flush();
    if (!(radius >= 0)) return out;
    bool wantTriggers = triggers == QueryTriggerInteraction::Collide ||
                        (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    // Bullet calls this per contact point, so one collider may be found many times, and the probe
    // may be on either side of the pair. A positive distance is a gap and does not count.
    struct Touches : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        std::vector<Collider*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
            if (Collider* c = PhysicsWorld::ColliderOfWrapper(other)) found.push_back(c);
            return 0;
        }
    } touches;
    touches.probe = &probe;
    impl_->world->contactTest(&probe, touches);
    for (Collider* c : touches.found) {
        if (!c->state_ || !c->state_->seq) continue;
        if (!LayerMask::Contains(layerMask, c->gameObject()->layer) || (c->isTrigger() && !wantTriggers))
            continue;
        out.push_back(c);
    }
    // unique() only drops equal neighbours, so the sort must come first. Sorting by seq also makes
    // the order of the result repeatable.
    std::sort(out.begin(), out.end(),
              [](Collider* a, Collider* b) { return a->state_->seq < b->state_->seq; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Tests one collider directly, with no broadphase and no layer or trigger filter. The ray is
// clipped to the collider's own box, so fractions again cover t0 to t1 only.
bool PhysicsWorld::RaycastCollider(const Collider& c, const Ray& ray, float maxDistance, RaycastHit* hit) {
    Flush();
    if (!(maxDistance > 0) || ray.direction == Vector3::zero()) return false;
    btTransform T;
    if (!ShapeWorldTransform(c, T)) return false;
    const ColliderState& st = *c.state_;
    btVector3 mn, mx;
    st.shape->getAabb(T, mn, mx);
    Vector3 dir = ray.direction.normalized();
    float t0, t1;
    float length = std::isfinite(maxDistance) ? maxDistance : std::numeric_limits<float>::max();
    btVector3 pad(0.01f, 0.01f, 0.01f);
    if (!ClipToBox(ray.origin, dir, length, mn - pad, mx + pad, t0, t1)) return false;
    // hasHit() needs a non-null object in the result, so a collider with no Bullet object to its
    // name borrows this local one. A part uses its body's object when there is one.
    btCollisionObject standIn;
    btCollisionObject* owner = &standIn;
    if (st.mode == ColliderMode::Part && st.body->state_->body)
        owner = st.body->state_->body.get();
    else if (st.object)
        owner = st.object.get();
    btTransform fromT(btQuaternion::getIdentity(), ToBt(ray.origin + dir * t0));
    btTransform toT(btQuaternion::getIdentity(), ToBt(ray.origin + dir * t1));
    OneRay cb;
    cb.shapeTransform = &T;
    RayTestShape(fromT, toT, owner, st.shape.get(), T, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        float distance = t0 + float(cb.m_closestHitFraction) * (t1 - t0);
        Vector3 point = ray.origin + dir * distance;
        auto* self = const_cast<Collider*>(&c);
        FillHit(*hit, self, point, FromBt(cb.normal), distance);
        c.CompleteHit(*hit, cb.part, cb.triangle, FromBt(T.invXform(ToBt(point))));
    }
    return true;
}

Bounds PhysicsWorld::ColliderBounds(const Collider& c) {
    Flush();
    btTransform T;
    // Without a shape transform the result is a zero-sized box at the collider's position.
    if (!ShapeWorldTransform(c, T)) return Bounds(c.transform()->position(), Vector3::zero());
    btVector3 mn, mx;
    c.state_->shape->getAabb(T, mn, mx);
    Bounds b;
    b.SetMinMax(FromBt(mn), FromBt(mx));
    return b;
}

}  // namespace engine

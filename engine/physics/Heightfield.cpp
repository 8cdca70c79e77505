#include "engine/physics/Heightfield.h"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::physics_internal {

HeightfieldShape::HeightfieldShape(int columns, int rows, const float* heights)
    : btHeightfieldTerrainShape(columns, rows, heights, btScalar(0), btScalar(1), 1, false) {}

bool HeightfieldShape::Surface(btScalar x, btScalar z, btScalar& height, btVector3& normal) const {
    btScalar gx = GridX(x), gz = GridZ(z);
    if (!(gx >= 0 && gz >= 0 && gx <= btScalar(m_width) && gz <= btScalar(m_length))) return false;
    int c = std::min(int(gx), m_heightStickWidth - 2);
    int r = std::min(int(gz), m_heightStickLength - 2);
    btScalar u = gx - btScalar(c), v = gz - btScalar(r);
    // Each cell is split along the diagonal from (c + 1, r) to (c, r + 1), as the triangle walk splits it.
    btVector3 a, b, d;
    if (u + v <= 1) {
        a = Vertex(c, r);
        b = Vertex(c, r + 1);
        d = Vertex(c + 1, r);
    } else {
        a = Vertex(c + 1, r + 1);
        b = Vertex(c + 1, r);
        d = Vertex(c, r + 1);
    }
    normal = (b - a).cross(d - a);
    if (normal.y() < 0) normal = -normal;
    btScalar len = normal.length();
    if (len <= btScalar(0) || normal.y() <= btScalar(1e-6) * len) return false;
    normal /= len;
    // The plane through a with that normal, at (x, z).
    height = a.y() - (normal.x() * (x - a.x()) + normal.z() * (z - a.z())) / normal.y();
    return true;
}

namespace {

struct Candidate {
    btVector3 onTerrain;  // in the heightfield's frame
    btVector3 normal;     // from the terrain towards the box or sphere
    btScalar depth;       // negative: interpenetrating
};

// The four contacts a box keeps: towards each corner of its downward face the candidate that lies
// farthest that way, counting a centimetre deeper as much as the whole half width farther. On ground
// that holds still the same four win step after step (the solver keeps its impulses on them), and a
// point that digs in wins over a shallow one beside it.
void PickFour(const std::vector<Candidate>& all, const btVector3 (&uv)[2], const btVector3& centre, int picked[4],
              int& count) {
    constexpr btScalar kDepthScale = btScalar(0.01);
    count = 0;
    for (btScalar su : {btScalar(-1), btScalar(1)})
        for (btScalar sv : {btScalar(-1), btScalar(1)}) {
            int found = -1;
            btScalar top = btScalar(-1e30);
            for (int n = 0; n < int(all.size()); ++n) {
                const Candidate& c = all[size_t(n)];
                btVector3 rel = c.onTerrain - centre;
                btScalar score = su * uv[0].dot(rel) + sv * uv[1].dot(rel) - c.depth / kDepthScale;
                if (score > top) {
                    top = score;
                    found = n;
                }
            }
            if (found < 0) return;
            bool again = false;
            for (int k = 0; k < count; ++k) again = again || picked[k] == found;
            if (!again) picked[count++] = found;
        }
}

// The point of triangle abc nearest to p (by the triangle's regions: its corners, edges and face).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// A sphere's contacts: the deepest, then the deepest of each other direction it is pushed from (a
// sphere in a crease leans on both sides); triangles that share the nearest point give it once.
void PickDistinctNormals(const std::vector<Candidate>& all, std::vector<bool>& taken, int picked[4], int& count) {
    count = 0;
    taken.assign(all.size(), false);
    while (count < 4) {
        int best = -1;
        for (int n = 0; n < int(all.size()); ++n) {
            if (taken[size_t(n)]) continue;
            bool distinct = true;
            for (int k = 0; k < count; ++k)
                distinct = distinct && all[size_t(n)].normal.dot(all[size_t(picked[k])].normal) < btScalar(0.99);
            if (!distinct) {
                taken[size_t(n)] = true;
                continue;
            }
            if (best < 0 || all[size_t(n)].depth < all[size_t(best)].depth) best = n;
        }
        if (best < 0) return;
        taken[size_t(best)] = true;
        picked[count++] = best;
    }
}

class HeightfieldContactAlgorithm final : public btActivatingCollisionAlgorithm {
  public:
    HeightfieldContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                            const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped) {
        manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
    }
    ~HeightfieldContactAlgorithm() override {
        if (manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        const btCollisionObjectWrapper* convexWrap = swapped_ ? body1 : body0;
        const btCollisionObjectWrapper* fieldWrap = swapped_ ? body0 : body1;
        const btCollisionShape* convex = convexWrap->getCollisionShape();
        const auto* field = static_cast<const HeightfieldShape*>(fieldWrap->getCollisionShape());
        result->setPersistentManifold(manifold_);

        const btTransform& fieldWorld = fieldWrap->getWorldTransform();
        const btTransform pose = fieldWorld.inverseTimes(convexWrap->getWorldTransform());
        const btScalar threshold = manifold_->getContactBreakingThreshold();
        int picked[4], count;
        if (convex->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            CollectSphere(static_cast<const btSphereShape&>(*convex), *field, pose, threshold);
            PickDistinctNormals(candidates_, taken_, picked, count);
        } else {
            Collect(static_cast<const btBoxShape&>(*convex), *field, pose, threshold);
            PickFour(candidates_, faceAxes_, pose.getOrigin(), picked, count);
        }
        for (int k = 0; k < count; ++k) {
            const Candidate& c = candidates_[size_t(picked[k])];
            btVector3 normal = fieldWorld.getBasis() * c.normal;
            btVector3 onTerrain = fieldWorld * c.onTerrain;
            // Contacts are given on the second object, with the normal pointing from it to the first.
            if (swapped_)
                result->addContactPoint(-normal, onTerrain + normal * c.depth, c.depth);
            else
                result->addContactPoint(normal, onTerrain, c.depth);
        }
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return btScalar(1);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* fallback = nullptr;  // for heightfields of another kind
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override {
            const btCollisionShape* field = (m_swapped ? body0 : body1)->getCollisionShape();
            if (!dynamic_cast<const HeightfieldShape*>(field))
                return fallback->CreateCollisionAlgorithm(ci, body0, body1);
            void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(HeightfieldContactAlgorithm));
            return new (mem) HeightfieldContactAlgorithm(ci, body0, body1, m_swapped);
        }
    };

  private:
    // The nearest point of each triangle under the sphere, where it is within the threshold of the
    // sphere's surface.
    void CollectSphere(const btSphereShape& sphere, const HeightfieldShape& field, const btTransform& pose,
                       btScalar threshold) {
        candidates_.clear();
        const btVector3 c = pose.getOrigin();
        const btScalar r = sphere.getRadius(), reach = r + threshold;
        const int c0 = std::max(0, int(std::floor(field.GridX(c.x() - reach)))),
                  c1 = std::min(field.columns() - 2, int(std::floor(field.GridX(c.x() + reach))));
        const int r0 = std::max(0, int(std::floor(field.GridZ(c.z() - reach)))),
                  r1 = std::min(field.rows() - 2, int(std::floor(field.GridZ(c.z() + reach))));
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col) {
                const btVector3 p00 = field.Vertex(col, row), p10 = field.Vertex(col + 1, row),
                                p01 = field.Vertex(col, row + 1), p11 = field.Vertex(col + 1, row + 1);
                if (std::max({p00.y(), p10.y(), p01.y(), p11.y()}) < c.y() - reach) continue;
                // The cell's two triangles, split as the triangle walk splits them.
                const btVector3 tris[2][3] = {{p00, p01, p10}, {p10, p01, p11}};
                for (const auto& t : tris) {
                    btVector3 q = ClosestOnTriangle(c, t[0], t[1], t[2]);
                    btVector3 away = c - q;
                    btScalar d = away.length();
                    if (d >= reach) continue;
                    btVector3 n = d > btScalar(1e-6) ? away / d : (t[1] - t[0]).cross(t[2] - t[0]).normalized();
                    if (n.y() < 0 && d <= btScalar(1e-6)) n = -n;
                    candidates_.push_back({q, n, d - r});
                }
            }
    }

    // Every point where the box meets the surface, or is within the threshold of it.
    void Collect(const btBoxShape& box, const HeightfieldShape& field, const btTransform& pose, btScalar threshold) {
        candidates_.clear();
        const btVector3 half = box.getHalfExtentsWithMargin();
        const btMatrix3x3& basis = pose.getBasis();
        const btVector3 centre = pose.getOrigin();
        const btVector3 axes[3] = {basis.getColumn(0), basis.getColumn(1), basis.getColumn(2)};

        // The face that looks most downwards.
        int down = 1;
        btScalar downSign = -1, lowest = btScalar(2);
        for (int k = 0; k < 3; ++k)
            for (btScalar s : {btScalar(-1), btScalar(1)})
                if (s * axes[k].y() < lowest) {
                    lowest = s * axes[k].y();
                    down = k;
                    downSign = s;
                }

        btVector3 lo(btScalar(1e30), btScalar(1e30), btScalar(1e30)), hi = -lo;
        btVector3 corners[8];
        for (int corner = 0; corner < 8; ++corner) {
            corners[corner] = btVector3((corner & 1) ? half.x() : -half.x(), (corner & 2) ? half.y() : -half.y(),
                                        (corner & 4) ? half.z() : -half.z());
            btVector3 p = centre + basis * corners[corner];
            lo.setMin(p);
            hi.setMax(p);
        }
        // The grid under the box, and its highest vertex: the surface there is no higher, so a box (or
        // a point of it) above that is clear of the ground at once, as a car's cabin always is.
        const int c0 = std::max(0, int(std::floor(field.GridX(lo.x())))),
                  c1 = std::min(field.columns() - 1, int(std::ceil(field.GridX(hi.x()))));
        const int r0 = std::max(0, int(std::floor(field.GridZ(lo.z())))),
                  r1 = std::min(field.rows() - 1, int(std::ceil(field.GridZ(hi.z()))));
        btScalar top = btScalar(-1e30);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) top = std::max(top, field.Vertex(c, r).y());
        const btScalar floorY = lo.y() - threshold;
        if (top < floorY) return;

        // Points of the box against the surface below them: the corners, and along the edges of the
        // downward face at the grid's spacing, so that a ridge under an edge is not missed.
        auto boxPoint = [&](const btVector3& local) {
            btVector3 p = centre + basis * local;
            if (p.y() - threshold > top) return;
            btScalar height;
            btVector3 normal;
            if (!field.Surface(p.x(), p.z(), height, normal)) return;
            // Only where the box comes down on the ground: a point above a steep wall is not touching it
            // because the wall's plane passes near.
            btScalar gap = p.y() - height;
            if (gap >= threshold) return;
            btScalar distance = gap * normal.y();
            candidates_.push_back({p - normal * distance, normal, distance});
        };
        for (const btVector3& corner : corners) boxPoint(corner);
        const btScalar spacing = std::min(field.spacingX(), field.spacingZ());
        const int i = (down + 1) % 3, j = (down + 2) % 3;
        faceAxes_[0] = axes[i] / half[i];
        faceAxes_[1] = axes[j] / half[j];
        for (int edge = 0; edge < 4; ++edge) {
            int along = edge < 2 ? i : j, across = edge < 2 ? j : i;
            int steps = int(std::ceil(2 * half[along] / spacing));
            for (int s = 1; s < steps; ++s) {
                btVector3 local(0, 0, 0);
                local[down] = downSign * half[down];
                local[across] = (edge & 1) ? half[across] : -half[across];
                local[along] = -half[along] + 2 * half[along] * btScalar(s) / btScalar(steps);
                boxPoint(local);
            }
        }

        // Grid vertices under the box against the box: each leaves through the nearest of the faces the
        // ground can come through (not those looking up), or lies just below the downward face.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                btVector3 q = field.Vertex(c, r);
                if (q.y() < floorY) continue;
                btVector3 rel = q - centre;
                btVector3 local(axes[0].dot(rel), axes[1].dot(rel), axes[2].dot(rel));
                btVector3 inside(half.x() - std::fabs(local.x()), half.y() - std::fabs(local.y()),
                                 half.z() - std::fabs(local.z()));
                if (inside[i] < 0 || inside[j] < 0) continue;
                if (inside[down] < 0) {
                    bool belowDownFace = local[down] * downSign > 0;
                    if (belowDownFace && -inside[down] < threshold)
                        candidates_.push_back({q, -downSign * axes[down], -inside[down]});
                    continue;
                }
                int face = -1;
                btScalar least = btScalar(1e30);
                for (int k = 0; k < 3; ++k) {
                    btScalar outward = local[k] < 0 ? btScalar(-1) : btScalar(1);
                    if (outward * axes[k].y() >= btScalar(0.5)) continue;
                    if (inside[k] < least) {
                        least = inside[k];
                        face = k;
                    }
                }
                if (face < 0) face = down;
                btScalar outward = face == down ? downSign : (local[face] < 0 ? btScalar(-1) : btScalar(1));
                candidates_.push_back({q, -outward * axes[face], -inside[face]});
            }
    }

    btPersistentManifold* manifold_ = nullptr;
    bool swapped_;
    std::vector<Candidate> candidates_;
    std::vector<bool> taken_;
    btVector3 faceAxes_[2];  // across the downward face, scaled to its half widths
};

HeightfieldContactAlgorithm::CreateFunc gBoxField, gFieldBox, gSphereField, gFieldSphere;

}  // namespace

namespace {

// The first t in [0, 1] at which the sphere of radius r centred at a + t d touches triangle tri, with
// the point touched; false for none. start: the sphere already touches it at t = 0.
bool SweepTriangle(const btVector3& a, const btVector3& d, btScalar r, const btVector3 (&tri)[3], btScalar& t,
                   btVector3& point, bool& start) {
    const btScalar r2 = r * r;
    if ((a - ClosestOnTriangle(a, tri[0], tri[1], tri[2])).length2() < r2 * btScalar(0.9999)) {
        start = true;
        return false;
    }
    bool found = false;
    auto take = [&](btScalar when, const btVector3& at) {
        if (when >= 0 && when <= 1 && (!found || when < t)) {
            t = when;
            point = at;
            found = true;
        }
    };
    // The face: the centre comes within r of the plane while the touching point is inside.
    btVector3 n = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
    const btScalar nl = n.length();
    if (nl > 0) {
        n /= nl;
        btScalar s0 = n.dot(a - tri[0]), nd = n.dot(d);
        if (s0 < 0) {
            n = -n;
            s0 = -s0;
            nd = -nd;
        }
        if (nd < 0 && s0 >= r) {
            btScalar when = (s0 - r) / -nd;
            btVector3 q = a + d * when - n * r;
            // Inside when it is its own nearest point of the triangle.
            if ((ClosestOnTriangle(q, tri[0], tri[1], tri[2]) - q).length2() < btScalar(1e-10)) take(when, q);
        }
    }
    // The edges: the centre's distance from the edge's line reaches r within the edge.
    for (int e = 0; e < 3; ++e) {
        const btVector3& p = tri[e];
        btVector3 u = tri[(e + 1) % 3] - p;
        btScalar len = u.length();
        if (len <= 0) continue;
        u /= len;
        btVector3 m = a - p;
        btVector3 mp = m - u * m.dot(u), dp = d - u * d.dot(u);
        btScalar qa = dp.dot(dp), qb = 2 * mp.dot(dp), qc = mp.dot(mp) - r2;
        if (qa <= btScalar(1e-12) || qc < 0) continue;
        btScalar disc = qb * qb - 4 * qa * qc;
        if (disc < 0) continue;
        btScalar when = (-qb - std::sqrt(disc)) / (2 * qa);
        btScalar along = (m + d * when).dot(u);
        if (along >= 0 && along <= len) take(when, p + u * along);
    }
    // The corners.
    for (const btVector3& v : tri) {
        btVector3 m = a - v;
        btScalar qa = d.dot(d), qb = 2 * m.dot(d), qc = m.dot(m) - r2;
        if (qa <= btScalar(1e-12) || qc < 0) continue;
        btScalar disc = qb * qb - 4 * qa * qc;
        if (disc < 0) continue;
        take((-qb - std::sqrt(disc)) / (2 * qa), v);
    }
    return found;
}

// The part of [t0, t1] where a + t d has its `axis` coordinate in [lo, hi].
bool Clip(const btVector3& a, const btVector3& d, int axis, btScalar lo, btScalar hi, btScalar& t0, btScalar& t1) {
    if (std::fabs(d[axis]) < btScalar(1e-12)) return a[axis] >= lo && a[axis] <= hi;
    btScalar ta = (lo - a[axis]) / d[axis], tb = (hi - a[axis]) / d[axis];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    return t0 <= t1;
}

}  // namespace

bool SweepSphere(const HeightfieldShape& field, const btVector3& from, const btVector3& to, btScalar radius,
                 SweepHit& hit) {
    const btVector3 d = to - from;
    const btScalar sz = field.spacingZ();
    // Rows within the radius of the path, and in each row the columns within it.
    btScalar zlo = std::min(from.z(), to.z()) - radius, zhi = std::max(from.z(), to.z()) + radius;
    const int r0 = std::max(0, int(std::floor(field.GridZ(zlo)))),
              r1 = std::min(field.rows() - 2, int(std::floor(field.GridZ(zhi))));
    bool found = false;
    for (int row = r0; row <= r1; ++row) {
        btScalar cellZ0 = field.Vertex(0, row).z();
        btScalar t0 = 0, t1 = 1;
        if (!Clip(from, d, 2, cellZ0 - radius, cellZ0 + sz + radius, t0, t1)) continue;
        btScalar xa = from.x() + d.x() * t0, xb = from.x() + d.x() * t1;
        const int c0 = std::max(0, int(std::floor(field.GridX(std::min(xa, xb) - radius)))),
                  c1 = std::min(field.columns() - 2, int(std::floor(field.GridX(std::max(xa, xb) + radius))));
        for (int col = c0; col <= c1; ++col) {
            const btVector3 p00 = field.Vertex(col, row), p10 = field.Vertex(col + 1, row),
                            p01 = field.Vertex(col, row + 1), p11 = field.Vertex(col + 1, row + 1);
            // Where the path passes over the cell (within the radius), it must come down to the cell's
            // highest corner, or the cell cannot be touched.
            btScalar u0 = t0, u1 = t1;
            if (!Clip(from, d, 0, p00.x() - radius, p10.x() + radius, u0, u1)) continue;
            btScalar lowest = std::min(from.y() + d.y() * u0, from.y() + d.y() * u1) - radius;
            btScalar highest = std::max({p00.y(), p10.y(), p01.y(), p11.y()});
            btScalar deepest = std::min({p00.y(), p10.y(), p01.y(), p11.y()});
            if (lowest > highest) continue;
            // A path wholly below the cell's lowest corner passes under it (inside the ground).
            if (std::max(from.y() + d.y() * u0, from.y() + d.y() * u1) + radius < deepest) continue;
            const btVector3 tris[2][3] = {{p00, p01, p10}, {p10, p01, p11}};
            for (int k = 0; k < 2; ++k) {
                btScalar t = 1;
                btVector3 point;
                bool start = false;
                if (!SweepTriangle(from, d, radius, tris[k], t, point, start)) {
                    if (start) return false;
                    continue;
                }
                if (!found || t < hit.fraction) {
                    found = true;
                    hit.fraction = t;
                    hit.point = point;
                    hit.part = 2 * col + k;
                    hit.triangle = row;
                }
            }
        }
    }
    if (!found || hit.fraction <= 0) return false;
    btVector3 centre = from + d * hit.fraction;
    hit.normal = (centre - hit.point).normalized();
    return true;
}

void UseSampledHeightfieldContacts(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config, bool on) {
    auto use = [&](int shape, HeightfieldContactAlgorithm::CreateFunc& convexField,
                   HeightfieldContactAlgorithm::CreateFunc& fieldConvex) {
        convexField.fallback = config.getCollisionAlgorithmCreateFunc(shape, TERRAIN_SHAPE_PROXYTYPE);
        fieldConvex.fallback = config.getCollisionAlgorithmCreateFunc(TERRAIN_SHAPE_PROXYTYPE, shape);
        fieldConvex.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(shape, TERRAIN_SHAPE_PROXYTYPE, on ? &convexField : convexField.fallback);
        dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, shape, on ? &fieldConvex : fieldConvex.fallback);
    };
    use(BOX_SHAPE_PROXYTYPE, gBoxField, gFieldBox);
    use(SPHERE_SHAPE_PROXYTYPE, gSphereField, gFieldSphere);
}

}  // namespace engine::physics_internal

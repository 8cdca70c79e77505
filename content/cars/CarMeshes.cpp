#include "content/cars/CarMeshes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"

namespace content {

using engine::Color32;
using engine::Mesh;
using engine::MeshPtr;
using engine::Vector2;
using engine::Vector3;

int MeshBuilder::Vertex(const Vector3& p, const Vector2& uv) {
    v_.push_back(p);
    uv_.push_back(uv);
    shade_.push_back(shadeNow_);
    return int(v_.size()) - 1;
}

void MeshBuilder::Triangle(int a, int b, int c, const Vector3& outward) {
    const Vector3 n = Vector3::Cross(v_[std::size_t(b)] - v_[std::size_t(a)], v_[std::size_t(c)] - v_[std::size_t(a)]);
    // Slivers of no area are left out: they draw nothing and only spoil the normals.
    if (n.sqrMagnitude() < 1e-12f) return;
    // In this left-handed space a triangle shows the side its Cross(b - a, c - a) points to.
    if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
    tri_.insert(tri_.end(), {a, b, c});
}

void MeshBuilder::Face(const std::vector<Vector3>& corners, const std::vector<Vector2>& uvs,
                       const Vector3& outward) {
    const int base = int(v_.size());
    for (std::size_t i = 0; i < corners.size(); ++i) Vertex(corners[i], i < uvs.size() ? uvs[i] : Vector2{});
    for (int i = 1; i + 1 < int(corners.size()); ++i) Triangle(base, base + i, base + i + 1, outward);
}

void MeshBuilder::Face(const std::vector<Vector3>& corners, const Vector3& outward) {
    Face(corners, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, outward);
}

void MeshBuilder::Box(const Vector3& c, const Vector3& h) {
    auto p = [&](float sx, float sy, float sz) { return Vector3{c.x + sx * h.x, c.y + sy * h.y, c.z + sz * h.z}; };
    Face({p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1)}, Vector3::up());
    Face({p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)}, Vector3::down());
    Face({p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)}, Vector3::forward());
    Face({p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1)}, Vector3::back());
    Face({p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)}, Vector3::right());
    Face({p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1)}, Vector3::left());
}

void MeshBuilder::Cylinder(const Vector3& from, const Vector3& axis, float radius, float length, int segments) {
    segments = std::max(segments, 3);
    // Two directions across the axis.
    Vector3 side = std::fabs(axis.y) < 0.9f ? Vector3::Cross(axis, Vector3::up()).normalized()
                                             : Vector3::Cross(axis, Vector3::right()).normalized();
    Vector3 other = Vector3::Cross(axis, side).normalized();
    const Vector3 to = from + axis * length;
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * engine::Mathf::PI * float(i) / float(segments);
        float a1 = 2 * engine::Mathf::PI * float(i + 1) / float(segments);
        Vector3 d0 = side * std::cos(a0) + other * std::sin(a0), d1 = side * std::cos(a1) + other * std::sin(a1);
        Face({from + d0 * radius, from + d1 * radius, to + d1 * radius, to + d0 * radius}, d0 + d1);
        Face({from, from + d0 * radius, from + d1 * radius}, {}, axis * -1.0f);
        Face({to, to + d0 * radius, to + d1 * radius}, {}, axis);
    }
}

MeshPtr MeshBuilder::Build(const std::string& name) const {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(v_);
    m->SetUVs(uv_);
    if (std::any_of(shade_.begin(), shade_.end(), [](const Color32& c) { return c.r != 255 || c.g != 255 || c.b != 255; }))
        m->SetColors(shade_);
    m->SetTriangles(tri_);
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

MeshPtr Cylinder(float radius, float width, int segments) {
    MeshBuilder b;
    b.Cylinder({-width / 2, 0, 0}, Vector3::right(), radius, width, segments);
    return b.Build("Cylinder");
}

namespace {

// A point at angle a (about the x axis, from +z towards +y) at distance r from the axle, x across.
Vector3 Around(float x, float r, float a) {
    return {x, std::sin(a) * r, std::cos(a) * r};
}

}  // namespace

MeshPtr Tyre(float radius, float width, float innerRadius, int lugs, float depth) {
    const float hw = width / 2, R = radius, ri = std::min(innerRadius, R * 0.9f);
    const bool lugged = lugs > 0 && depth > 0;
    // Around the wheel: four steps to a lug on coarse treads (block, slope, groove, slope), three on fine
    // ones; a road tyre needs only enough to look round.
    const int perLug = lugged && lugs <= 12 ? 4 : 3;
    const int n = lugged ? std::max(lugs * perLug, 24) : 32;
    const float low = R * (1 - depth);
    // The section from the inner bead round to the outer one: bead, shoulder, tread edge, the middle
    // (twice: the two halves of the tread carry their own blocks), tread edge, shoulder, bead.
    struct Ring {
        float x;
        int half;  // which half's blocks move it: -1 left, 1 right, 0 none
        float high, groove;
    };
    const float shoulder = R - (R - ri) * 0.16f;
    const float road = R * 0.985f;  // a road tyre's middle groove
    const Ring rings[] = {
        {-hw * 0.9f, 0, ri, ri},
        {-hw, -1, shoulder, shoulder - (R - low) * 0.5f},
        {-hw * 0.8f, -1, R, lugged ? low : R},
        {0, -1, lugged ? R : road, lugged ? low : road},
        {0, 1, lugged ? R : road, lugged ? low : road},
        {hw * 0.8f, 1, R, lugged ? low : R},
        {hw, 1, shoulder, shoulder - (R - low) * 0.5f},
        {hw * 0.9f, 0, ri, ri},
    };
    const int rc = int(std::size(rings));
    auto raised = [&](int k, int half) {
        if (!lugged || half == 0) return true;
        // The right half's blocks sit between the left half's.
        const int step = (k + (half > 0 ? perLug / 2 : 0)) % perLug;
        return perLug == 4 ? step < 2 : step != 2;
    };
    MeshBuilder b;
    std::vector<int> at(std::size_t(n * rc));
    for (int k = 0; k < n; ++k) {
        const float a = 2 * engine::Mathf::PI * float(k) / float(n);
        for (int r = 0; r < rc; ++r) {
            const Ring& g = rings[r];
            const float rad = raised(k, g.half) ? g.high : g.groove;
            at[std::size_t(k * rc + r)] = b.Vertex(Around(g.x, rad, a), {float(k) / float(n), float(r) / float(rc - 1)});
        }
    }
    const float mid = (R + ri) / 2;
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        const float a = 2 * engine::Mathf::PI * (float(k) + 0.5f) / float(n);
        for (int r = 0; r + 1 < rc; ++r) {
            int p = at[std::size_t(k * rc + r)], q = at[std::size_t(k * rc + r + 1)];
            int s = at[std::size_t(k1 * rc + r)], t = at[std::size_t(k1 * rc + r + 1)];
            Vector3 centre = (b.vertices()[std::size_t(p)] + b.vertices()[std::size_t(q)] + b.vertices()[std::size_t(s)] +
                              b.vertices()[std::size_t(t)]) * 0.25f;
            Vector3 out = centre - Around(0, mid, a);
            if (rings[r].x == rings[r + 1].x && rings[r].x == 0) {
                // The wall between the tread's halves faces the half that is lower there.
                const bool leftUp = raised(k, -1) && raised(k1, -1);
                const bool rightUp = raised(k, 1) && raised(k1, 1);
                if (leftUp == rightUp) continue;
                out = leftUp ? Vector3::right() : Vector3::left();
            }
            b.Triangle(p, q, t, out);
            b.Triangle(p, t, s, out);
        }
    }
    // The bead rings close against the rim: a flat ring inside, hidden by the rim's lip.
    return b.Build(lugged ? "LuggedTyre" : "RoadTyre");
}

MeshPtr Rim(float radius, float width, int spokes) {
    // More spokes than this read the same at a wheel's size and cost triangles.
    spokes = std::clamp(spokes, 3, 12);
    const int n = spokes * 2;
    const float R = radius, hw = width / 2;
    const float lip = R * 0.86f, hub = R * 0.3f;
    MeshBuilder b;
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 out{side, 0, 0};
        const float xLip = side * hw * 0.8f, xDisc = side * hw * 0.45f, xDeep = side * hw * 0.1f;
        for (int k = 0; k < n; ++k) {
            const float a0 = 2 * engine::Mathf::PI * float(k) / float(n);
            const float a1 = 2 * engine::Mathf::PI * float(k + 1) / float(n);
            const float am = (a0 + a1) / 2;
            const Vector3 radial = Around(0, 1, am);
            // The lip, and its inner wall down to the back of the openings.
            b.Face({Around(xLip, lip, a0), Around(xLip, R, a0), Around(xLip, R, a1), Around(xLip, lip, a1)}, out);
            b.Face({Around(xLip, lip, a0), Around(xLip, lip, a1), Around(xDeep, lip, a1), Around(xDeep, lip, a0)},
                   radial * -1.0f);
            // Spokes on even steps, openings (dark, deep) between them.
            const bool spoke = k % 2 == 0;
            if (!spoke) b.Shade({70, 70, 70, 255});
            const float x = spoke ? xDisc : xDeep;
            b.Face({Around(x, hub, a0), Around(x, lip, a0), Around(x, lip, a1), Around(x, hub, a1)}, out);
            if (!spoke) {
                b.Face({Around(xDisc, hub, a0), Around(xDisc, hub, a1), Around(xDeep, hub, a1), Around(xDeep, hub, a0)},
                       radial);
                b.Shade({255, 255, 255, 255});
            } else {
                // The spoke's sides down into the openings either side.
                const Vector3 t0 = Around(0, 1, a0 - engine::Mathf::PI / 2), t1 = Around(0, 1, a1 + engine::Mathf::PI / 2);
                b.Face({Around(xDisc, hub, a0), Around(xDisc, lip, a0), Around(xDeep, lip, a0), Around(xDeep, hub, a0)}, t0);
                b.Face({Around(xDisc, hub, a1), Around(xDisc, lip, a1), Around(xDeep, lip, a1), Around(xDeep, hub, a1)}, t1);
            }
            // The hub.
            b.Face({Vector3{xDisc, 0, 0}, Around(xDisc, hub, a0), Around(xDisc, hub, a1)}, {}, out);
        }
    }
    return b.Build("Rim");
}

}  // namespace content

namespace content {

void MeshParts::Box(const Vector3& centre, const Vector3& size, const engine::Quaternion& rotation) {
    const Vector3 h = size * 0.5f;
    auto corner = [&](float x, float y, float z) { return centre + rotation * Vector3(x * h.x, y * h.y, z * h.z); };
    // Each face as two triangles, facing along its axis.
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            Vector3 n = Vector3::zero();
            n[axis] = s;
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            Vector3 p[4];
            const float du[4] = {-1, 1, 1, -1}, dw[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i) {
                Vector3 q = n;
                q[u] = du[i];
                q[w] = dw[i];
                p[i] = corner(q.x, q.y, q.z);
            }
            const Vector3 out = rotation * n;
            Face(p[0], p[1], p[2], out);
            Face(p[0], p[2], p[3], out);
        }
}

void MeshParts::Beam(const Vector3& from, const Vector3& to, float thickness) {
    const Vector3 along = to - from;
    const float length = along.magnitude();
    if (length < 1e-5f) return;
    const Vector3 dir = along / length;
    const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
    Box((from + to) * 0.5f, {thickness, thickness, length}, engine::Quaternion::LookRotation(dir, up));
}

void MeshParts::Ring(float radius, float tube, int segments, int sides) {
    auto at = [&](int i, int j) {
        const float a = 2 * engine::Mathf::PI * float(i) / float(segments);
        const float b = 2 * engine::Mathf::PI * float(j) / float(sides);
        const Vector3 out{std::cos(a), std::sin(a), 0};
        return out * (radius + tube * std::cos(b)) + Vector3(0, 0, tube * std::sin(b));
    };
    auto normal = [&](int i, int j) {
        const float a = 2 * engine::Mathf::PI * (float(i) + 0.5f) / float(segments);
        const float b = 2 * engine::Mathf::PI * (float(j) + 0.5f) / float(sides);
        return Vector3(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b));
    };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            const Vector3 n = normal(i, j);
            Face(at(i, j), at(i + 1, j), at(i + 1, j + 1), n);
            Face(at(i, j), at(i + 1, j + 1), at(i, j + 1), n);
        }
}

}  // namespace content

#include "content/cars/CarMeshes.h"

#include <cmath>

#include "engine/core/Mathf.h"

namespace content {

using engine::Mesh;
using engine::MeshPtr;
using engine::Vector2;
using engine::Vector3;

namespace {

// Adds a quad (corners in order around its face) with its own vertices, so edges stay sharp.
void Quad(std::vector<Vector3>& v, std::vector<Vector2>& uv, std::vector<int>& tri, const Vector3& a,
          const Vector3& b, const Vector3& c, const Vector3& d) {
    int base = int(v.size());
    v.insert(v.end(), {a, b, c, d});
    uv.insert(uv.end(), {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}});
    tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

MeshPtr TaperedBox(float width, float height, float length, float topInset, float topShorten) {
    float x = width / 2, z = length / 2;
    float tx = x - topInset, tz = z - topShorten;
    // Bottom corners b*, top corners t*: l/r (x), f/k (front +z, back -z).
    Vector3 blf{-x, 0, z}, brf{x, 0, z}, blk{-x, 0, -z}, brk{x, 0, -z};
    Vector3 tlf{-tx, height, tz}, trf{tx, height, tz}, tlk{-tx, height, -tz}, trk{tx, height, -tz};
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    // Clockwise seen from outside (the engine is left-handed).
    Quad(v, uv, tri, tlk, tlf, trf, trk);  // top
    Quad(v, uv, tri, blf, blk, brk, brf);  // bottom
    Quad(v, uv, tri, brf, trf, tlf, blf);  // front
    Quad(v, uv, tri, blk, tlk, trk, brk);  // back
    Quad(v, uv, tri, brk, trk, trf, brf);  // right
    Quad(v, uv, tri, blf, tlf, tlk, blk);  // left
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(tri));
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

MeshPtr ExtrudedWheel(const std::vector<Vector2>& profile, float width) {
    const float hx = width / 2;
    const int n = int(profile.size());
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    for (int i = 0; i < n; ++i) {
        Vector2 p = profile[std::size_t(i)], q = profile[std::size_t((i + 1) % n)];
        // Tread.
        Quad(v, uv, tri, {hx, p.y, p.x}, {hx, q.y, q.x}, {-hx, q.y, q.x}, {-hx, p.y, p.x});
        // Side faces as fans from the centres.
        int c = int(v.size());
        v.insert(v.end(), {Vector3{hx, 0, 0}, Vector3{hx, q.y, q.x}, Vector3{hx, p.y, p.x}});
        uv.insert(uv.end(), {Vector2{0.5f, 0.5f}, Vector2{1, 1}, Vector2{1, 0}});
        tri.insert(tri.end(), {c, c + 1, c + 2});
        c = int(v.size());
        v.insert(v.end(), {Vector3{-hx, 0, 0}, Vector3{-hx, p.y, p.x}, Vector3{-hx, q.y, q.x}});
        uv.insert(uv.end(), {Vector2{0.5f, 0.5f}, Vector2{1, 0}, Vector2{1, 1}});
        tri.insert(tri.end(), {c, c + 1, c + 2});
    }
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(tri));
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

MeshPtr Cylinder(float radius, float width, int segments) {
    segments = std::max(segments, 3);
    std::vector<Vector2> ring;
    for (int i = 0; i < segments; ++i) {
        float a = 2 * engine::Mathf::PI * float(i) / float(segments);
        ring.push_back({std::cos(a) * radius, std::sin(a) * radius});
    }
    return ExtrudedWheel(ring, width);
}

}  // namespace content

namespace content {

void MeshParts::Face(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward) {
    // Clockwise seen from outside (the engine is left-handed): the cross product of the edges points out.
    const bool flip = Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0;
    const int base = int(v_.size());
    v_.insert(v_.end(), {a, flip ? c : b, flip ? b : c});
    uv_.insert(uv_.end(), {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}});
    tri_.insert(tri_.end(), {base, base + 1, base + 2});
}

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

MeshPtr MeshParts::Build() const {
    auto m = std::make_shared<Mesh>();
    m->SetVertices(v_);
    m->SetUVs(uv_);
    m->SetTriangles(tri_);
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

}  // namespace content

/*
 * Copies a mesh's geometry, checks it and builds a Bullet shape from it, either a convex hull or
 * the exact triangles. SetSharedMesh fills the vertex, triangle and texture coordinate arrays;
 * CreateShape reads them and records the scale it built with. CompleteHit later uses the same
 * arrays and scale to work out which triangle a ray hit, so the three must stay in step.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletBridge.h"

namespace engine {

using physics_internal::ToBt;

namespace {

// The triangle arrays Bullet reads, owned together with the shape that reads them.
struct TriangleArrays {
    // Bullet keeps pointers into these two vectors instead of copying them, so they must not be
    // resized, and the object must not be copied or moved, once array is filled.
    std::vector<int> indices;
    std::vector<btScalar> vertices;
    btTriangleIndexVertexArray array;

    TriangleArrays(const std::vector<Vector3>& points, const std::vector<int>& triangles,
                   const Vector3& scale)
        : indices(triangles) {
        vertices.reserve(points.size() * 3);
        for (auto& v : points) {
            vertices.push_back(v.x * scale.x);
            vertices.push_back(v.y * scale.y);
            vertices.push_back(v.z * scale.z);
        }
        btIndexedMesh part;
        // Six indices make two triangles. The base pointers are taken only now, after the last
        // push_back, since growing a vector can move its data.
        part.m_numTriangles = int(indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = int(points.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
        part.m_vertexStride = 3 * sizeof(btScalar);
        array.addIndexedMesh(part, PHY_INTEGER);
    }
};

// The order of the bases matters: the shape builds its bounding volume tree in its constructor, so
// the arrays must exist first, and they are destroyed after it.
class OwningTriangleMeshShape : private TriangleArrays, public btBvhTriangleMeshShape {
public:
    OwningTriangleMeshShape(const std::vector<Vector3>& points, const std::vector<int>& triangles,
                            const Vector3& scale)
        : TriangleArrays(points, triangles, scale), btBvhTriangleMeshShape(&array, true, true) {}
};

// Weights of p's projection on the triangle's plane.
Vector3 Barycentric(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.5,3), v is 0.25 and w is 0.5,
    // giving (0.25,0.25,0.5); the height of 3 drops out.
    Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
    float d00 = Vector3::Dot(v0, v0), d01 = Vector3::Dot(v0, v1), d11 = Vector3::Dot(v1, v1);
    float d20 = Vector3::Dot(v2, v0), d21 = Vector3::Dot(v2, v1);
    float den = d00 * d11 - d01 * d01;
    // A triangle without area has no unique weights, so all the weight goes to the first corner.
    if (std::fabs(den) < 1e-20f) return {1, 0, 0};
    float v = (d11 * d20 - d01 * d21) / den;
    float w = (d00 * d21 - d01 * d20) / den;
    return {1 - v - w, v, w};
}

}  // namespace

// The old geometry is cleared first, so a null or refused mesh leaves the collider without a
// shape.
void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    vertices_.clear();
    triangles_.clear();
    uv_.clear();
    auto where = [&] {
        return "MeshCollider on '" + (gameObject() ? gameObject()->name : std::string("?")) + "': mesh '" +
               (mesh ? mesh->name : std::string()) + "' ";
    };
    if (mesh) {
        std::string problem;
        for (auto& v : mesh->vertices())
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                problem = "has a vertex that is not finite";
        std::vector<int> all;
        // Joins the sub-meshes into one list, so triangle numbers run on: if the first has 10
        // triangles, the second starts at 10.
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
            const auto& t = mesh->GetTriangles(sub);
            all.insert(all.end(), t.begin(), t.end());
        }
        // CompleteHit looks up vertices by these indices without checking them again.
        for (int i : all)
            if (i < 0 || i >= mesh->vertexCount()) problem = "has a triangle index out of range";
        if (all.size() % 3 != 0) problem = "has a triangle list that is not a multiple of 3";
        if (!problem.empty()) {
            // Logged before the reset because where() reads the name through mesh.
            Debug::LogError(where() + problem + "; refused");
            mesh.reset();
        } else {
            vertices_ = mesh->vertices();
            triangles_ = std::move(all);
            // Texture coordinates are looked up by vertex index, so the sizes must match exactly.
            if (mesh->uv().size() == vertices_.size())
                uv_ = mesh->uv();
            else if (!mesh->uv().empty())
                Debug::LogWarning(where() +
                                  "has texture coordinates that do not match its vertices; hits report none");
        }
    }
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    if (convex_ == convex) return;
    convex_ = convex;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vector3& scale, Vector3&, Quaternion&) {
    // CompleteHit scales the corners by this, so it has to be the scale the shape was built with.
    builtScale_ = scale;
    if (triangles_.empty()) return nullptr;
    if (convex_) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update for each point; recalcLocalAabb does it once
        // for all.
        for (auto& v : vertices_) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        // Bullet's default margin of 0.04 would pad the hull more.
        hull->setMargin(0.01f);
        return hull;
    }
    return std::make_unique<OwningTriangleMeshShape>(vertices_, triangles_, scale);
}

// shapePoint must be in the shape's own space with the scale already applied, because it is
// compared with scaled corners.
void MeshCollider::CompleteHit(RaycastHit& hit, int, int triangle, const Vector3& shapePoint) const {
    const auto& tris = triangles_;
    auto corner = [&](int t, int k) {
        return Vector3::Scale(vertices_[std::size_t(tris[std::size_t(t * 3 + k)])], builtScale_);
    };
    int count = int(tris.size() / 3);
    Vector3 weights;
    if (triangle < 0 || triangle >= count) {
        // A hull does not say which triangle it was: take the one the point lies on.
        float best = std::numeric_limits<float>::infinity();
        for (int t = 0; t < count; ++t) {
            Vector3 a = corner(t, 0), b = corner(t, 1), c = corner(t, 2);
            Vector3 n = Vector3::Cross(b - a, c - a).normalized();
            if (n == Vector3::zero()) continue;
            Vector3 w = Barycentric(shapePoint, a, b, c);
            // A little tolerance, so that rounding does not make a point on a shared edge miss
            // both triangles.
            const float slack = -1e-3f;
            if (w.x < slack || w.y < slack || w.z < slack) continue;
            // A projection can fall inside several triangles. For a point on top of a unit cube
            // the bottom face matches too, but at distance 1 rather than 0.
            float d = std::fabs(Vector3::Dot(shapePoint - a, n));
            if (d < best) {
                best = d;
                triangle = t;
                weights = w;
            }
        }
        if (triangle < 0) return;
    } else {
        weights = Barycentric(shapePoint, corner(triangle, 0), corner(triangle, 1), corner(triangle, 2));
    }
    hit.triangleIndex = triangle;
    hit.barycentricCoordinate = weights;
    if (!uv_.empty()) {
        auto at = [&](int k) { return uv_[std::size_t(tris[std::size_t(triangle * 3 + k)])]; };
        // With weights (0.25,0.25,0.5) and corner coordinates (0,0), (1,0), (0,1) the result is
        // (0.25,0.5).
        hit.textureCoord = at(0) * weights.x + at(1) * weights.y + at(2) * weights.z;
    }
}

}  // namespace engine

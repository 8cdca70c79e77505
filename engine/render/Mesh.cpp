/*
 * Fills and edits triangle meshes and builds the quad and the cube. The array and index setters
 * end in Touch, which raises the version. New vertices also mark the bounds stale, and bounds()
 * measures them again when next asked. Triangles are checked against the vertices present at that
 * moment, so vertices have to be set first, as Quad and Cube do.
 */
#include "engine/render/Mesh.h"

#include <stdexcept>

namespace engine {

void Mesh::SetVertices(const std::vector<Vector3>& v) {
    vertices_ = v;
    boundsStale_ = true;
    Touch();
}
void Mesh::SetVertices(std::vector<Vector3>&& v) {
    vertices_ = std::move(v);
    boundsStale_ = true;
    Touch();
}

// These arrays do not move any vertex, so the bounds stay valid; their lengths are not compared
// with the vertex count.
#define RUTMARK_MESH_ARRAY(Setter, Type, member) \
    void Mesh::Setter(const std::vector<Type>& v) { \
        member = v;                                  \
        Touch();                                     \
    }                                                \
    void Mesh::Setter(std::vector<Type>&& v) {       \
        member = std::move(v);                       \
        Touch();                                     \
    }
RUTMARK_MESH_ARRAY(SetNormals, Vector3, normals_)
RUTMARK_MESH_ARRAY(SetTangents, Vector4, tangents_)
RUTMARK_MESH_ARRAY(SetColors, Color32, colors_)
RUTMARK_MESH_ARRAY(SetUVs, Vector2, uv_)
#undef RUTMARK_MESH_ARRAY

std::vector<int>& Mesh::CheckedSubmesh(const std::vector<int>& triangles, int submesh) {
    if (submesh < 0) throw std::invalid_argument("negative sub-mesh index");
    if (triangles.size() % 3 != 0) throw std::invalid_argument("triangle list length is not a multiple of 3");
    for (int i : triangles)
        if (i < 0 || i >= int(vertices_.size())) throw std::invalid_argument("triangle index out of range");
    // Setting sub-mesh 2 on a mesh that has one grows the list to three and leaves number 1 empty.
    // A later resize can move the lists, so the returned reference is for immediate use only.
    if (submesh >= int(submeshes_.size())) submeshes_.resize(std::size_t(submesh) + 1);
    Touch();
    return submeshes_[std::size_t(submesh)];
}

void Mesh::SetTriangles(const std::vector<int>& triangles, int submesh) {
    CheckedSubmesh(triangles, submesh) = triangles;
}
void Mesh::SetTriangles(std::vector<int>&& triangles, int submesh) {
    // std::move is only a cast, so the list is still whole while CheckedSubmesh reads it; its
    // contents go over in the assignment afterwards.
    CheckedSubmesh(triangles, submesh) = std::move(triangles);
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // Static, so the reference returned for an unknown sub-mesh stays valid after the call.
    static const std::vector<int> none;
    if (submesh < 0 || submesh >= int(submeshes_.size())) return none;
    return submeshes_[std::size_t(submesh)];
}

void Mesh::SetSubMeshCount(int n) {
    // At least one sub-mesh remains, even for 0 or a negative n; lowering the count drops the
    // index lists beyond it.
    submeshes_.resize(std::size_t(n < 1 ? 1 : n));
    Touch();
}

Bounds Mesh::bounds() const {
    if (boundsStale_) {
        boundsStale_ = false;
        if (vertices_.empty()) {
            bounds_ = Bounds();
        } else {
            // Starts at the first vertex rather than the origin, or a mesh spanning x 5 to 7 would
            // get a box reaching back to 0.
            Bounds b(vertices_[0], Vector3::zero());
            for (const auto& v : vertices_) b.Encapsulate(v);
            bounds_ = b;
        }
    }
    return bounds_;
}

void Mesh::RecalculateBounds() {
    boundsStale_ = true;
    bounds();
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3::zero());
    for (const auto& tris : submeshes_)
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            auto a = std::size_t(tris[i]), b = std::size_t(tris[i + 1]), c = std::size_t(tris[i + 2]);
            // Left unnormalised on purpose of weighting: the cross product is twice the triangle's
            // area long, so legs of 2 and 2 (area 2) add a vector of length 4 and larger faces
            // count for more.
            Vector3 f = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            n[a] = n[a] + f;
            n[b] = n[b] + f;
            n[c] = n[c] + f;
        }
    for (auto& v : n) v = v.normalized();
    normals_ = std::move(n);
    Touch();
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uv_.clear();
    // One empty sub-mesh stays, as in a new mesh.
    submeshes_.assign(1, {});
    bounds_ = Bounds();
    boundsStale_ = false;
    Touch();
}

std::shared_ptr<Mesh> Mesh::Quad() {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    m->SetVertices({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}});
    m->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    // Edges (1,1,0) and (1,0,0) of triangle 0, 3, 1 cross to (0,0,-1), the side the normals point
    // to.
    m->SetTriangles({0, 3, 1, 3, 0, 2});
    return m;
}

std::shared_ptr<Mesh> Mesh::Cube() {
    auto m = std::make_shared<Mesh>();
    m->name = "Cube";
    std::vector<Vector3> v;
    std::vector<Vector3> n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& f : axes) {
        // The face's up direction must not be parallel to f, or the cross product below would be
        // zero; the top and bottom faces therefore take x instead of y.
        Vector3 u = std::abs(f.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 r = Vector3::Cross(u, f);
        int base = int(v.size());
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k picks the side along r and bit 1 the side along u: k = 2 gives sx -0.5
            // and sy 0.5, so uv (0, 1).
            float sx = (k & 1) ? 0.5f : -0.5f, sy = (k & 2) ? 0.5f : -0.5f;
            v.push_back(f * 0.5f + r * sx + u * sy);
            // Faces share no vertices (24 in all, not 8), so each corner keeps the flat normal of
            // its own face.
            n.push_back(f);
            uv.push_back({sx + 0.5f, sy + 0.5f});
        }
        // Clockwise seen from outside, as the quad: front faces wind clockwise.
        for (int i : {0, 1, 2, 1, 3, 2}) t.push_back(base + i);
    }
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(t));
    return m;
}

}  // namespace engine

#pragma once
// A triangle mesh built in code (or by the content builders): vertex arrays, one or more index lists
// (sub-meshes) and bounds. A shared asset held by std::shared_ptr; `version` grows with every change
// the GL backend must upload.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

class Mesh {
public:
    std::string name;

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const std::vector<Color32>& colors32() const { return colors_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    int vertexCount() const { return int(vertices_.size()); }

    // A list given by reference is copied into the mesh's own arrays, which keep their storage: a mesh
    // rebuilt from the same lists every frame allocates nothing.
    void SetVertices(const std::vector<Vector3>& v);
    void SetVertices(std::vector<Vector3>&& v);
    void SetNormals(const std::vector<Vector3>& v);
    void SetNormals(std::vector<Vector3>&& v);
    void SetTangents(const std::vector<Vector4>& v);
    void SetTangents(std::vector<Vector4>&& v);
    void SetColors(const std::vector<Color32>& v);
    void SetColors(std::vector<Color32>&& v);
    void SetUVs(const std::vector<Vector2>& v);
    void SetUVs(std::vector<Vector2>&& v);
    // Indices must address existing vertices; a list that does not (or whose length is not a multiple
    // of 3) is refused with std::invalid_argument, leaving the mesh as it was.
    void SetTriangles(const std::vector<int>& triangles, int submesh = 0);
    void SetTriangles(std::vector<int>&& triangles, int submesh = 0);
    const std::vector<int>& GetTriangles(int submesh = 0) const;
    const std::vector<int>& triangles() const { return GetTriangles(0); }
    int subMeshCount() const { return int(submeshes_.size()); }
    void SetSubMeshCount(int n);

    // Recalculated from the vertices whenever they are set (when next asked for: meshes rebuilt every
    // frame, as the skid marks are, pay for it only when something reads the bounds).
    Bounds bounds() const;
    void SetBounds(const Bounds& b) {
        bounds_ = b;
        boundsStale_ = false;
    }
    void RecalculateBounds();
    // Smooth normals: the area-weighted sum of the faces around each vertex.
    void RecalculateNormals();
    void Clear();
    // A hint that the mesh changes often (the backend keeps it in a streaming buffer).
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }
    std::uint64_t version() const { return version_; }

    // A 1 x 1 quad in the xy plane facing -z, centred at the origin.
    static std::shared_ptr<Mesh> Quad();
    // A unit cube centred at the origin.
    static std::shared_ptr<Mesh> Cube();

private:
    void Touch() { ++version_; }
    std::vector<int>& CheckedSubmesh(const std::vector<int>& triangles, int submesh);
    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector4> tangents_;
    std::vector<Color32> colors_;
    std::vector<Vector2> uv_;
    std::vector<std::vector<int>> submeshes_{std::vector<int>{}};
    mutable Bounds bounds_;
    mutable bool boundsStale_ = false;
    bool dynamic_ = false;
    std::uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine

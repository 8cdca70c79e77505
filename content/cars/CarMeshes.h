#pragma once
// Procedural car meshes until art exists: a small mesh builder that gets the winding right from an
// outward direction, the tyre (sidewalls, shoulders and tread blocks) and the rim (lip, spokes, hub),
// both about the x axis, and the pieces of the cab gathered into one mesh each.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"

namespace content {

// Collects triangles; each face is given with the direction it faces, and its corners are put in the
// order the renderer shows from that side.
class MeshBuilder {
public:
    int Vertex(const engine::Vector3& p, const engine::Vector2& uv = {});
    // The vertex colour of the vertices made from now on (the lit shader multiplies by it).
    void Shade(const engine::Color32& c) { shadeNow_ = c; }
    // A triangle of existing vertices, turned to face `outward`.
    void Triangle(int a, int b, int c, const engine::Vector3& outward);
    // A triangle or a convex polygon with its own vertices (flat shading), turned to face `outward`.
    void Face(const std::vector<engine::Vector3>& corners, const std::vector<engine::Vector2>& uvs,
              const engine::Vector3& outward);
    void Face(const std::vector<engine::Vector3>& corners, const engine::Vector3& outward);
    // A box given by its centre and half sizes, all six faces.
    void Box(const engine::Vector3& centre, const engine::Vector3& half);
    // A closed cylinder along `axis` (a unit vector) from `from`, `length` long.
    void Cylinder(const engine::Vector3& from, const engine::Vector3& axis, float radius, float length,
                  int segments);

    std::vector<engine::Vector3>& vertices() { return v_; }
    std::vector<engine::Vector2>& uvs() { return uv_; }
    std::vector<int>& triangles() { return tri_; }
    int triangleCount() const { return int(tri_.size() / 3); }
    // The mesh with normals and bounds.
    engine::MeshPtr Build(const std::string& name) const;

private:
    std::vector<engine::Vector3> v_;
    std::vector<engine::Vector2> uv_;
    std::vector<int> tri_;
    std::vector<engine::Color32> shade_;
    engine::Color32 shadeNow_{255, 255, 255, 255};
};

// A closed cylinder about the x axis, centred on the origin.
engine::MeshPtr Cylinder(float radius, float width, int segments);

// A tyre about the x axis, centred on the origin: rounded sidewalls from `innerRadius` out to the
// tread; with lugs, the tread is blocks `depth` (share of the radius) deep, staggered left and right;
// without, a road tread with two grooves.
engine::MeshPtr Tyre(float radius, float width, float innerRadius, int lugs, float depth);
// A rim about the x axis, centred on the origin: a lip, `spokes` spokes with openings between them, and
// a hub, the same from both sides (it serves left and right wheels).
engine::MeshPtr Rim(float radius, float width, int spokes);

}  // namespace content

namespace content {

// Pieces gathered into one mesh: boxes in any pose, beams between two points and rings.
class MeshParts : public MeshBuilder {
public:
    // A box of `size` centred on `centre`, turned by `rotation`.
    void Box(const engine::Vector3& centre, const engine::Vector3& size,
             const engine::Quaternion& rotation = engine::Quaternion::identity());
    // A square beam `thickness` across from `from` to `to`.
    void Beam(const engine::Vector3& from, const engine::Vector3& to, float thickness);
    // A ring about the z axis through the origin (in the x-y plane): its radius and its tube's.
    void Ring(float radius, float tube, int segments, int sides);
    engine::MeshPtr Build() const { return MeshBuilder::Build("Parts"); }

private:
    // A triangle facing `outward`.
    void Face(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
              const engine::Vector3& outward) {
        MeshBuilder::Face({a, b, c}, {{0, 0}, {0, 1}, {1, 1}}, outward);
    }
};

}  // namespace content

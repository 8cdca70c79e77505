#pragma once
// Procedural car meshes until art exists: the lower body, the cabin (narrower at the roof), the tyre
// and the rim (cylinders about the x axis), and the pieces of the cab gathered into one mesh each.
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"

namespace content {

// A box whose top face is inset by `topInset` on each side and shortened by `topShorten` at front and
// back; centred on x and z, from y 0 to `height`.
engine::MeshPtr TaperedBox(float width, float height, float length, float topInset, float topShorten);
// A wheel about the x axis, centred on the origin: the closed outline `profile` (points (z, y) around
// the axle, in order) extruded over `width`, with flat sides.
engine::MeshPtr ExtrudedWheel(const std::vector<engine::Vector2>& profile, float width);
// A closed cylinder about the x axis, centred on the origin.
engine::MeshPtr Cylinder(float radius, float width, int segments);

}  // namespace content

namespace content {

// Pieces gathered into one mesh: boxes in any pose, beams between two points and rings.
class MeshParts {
public:
    // A box of `size` centred on `centre`, turned by `rotation`.
    void Box(const engine::Vector3& centre, const engine::Vector3& size,
             const engine::Quaternion& rotation = engine::Quaternion::identity());
    // A square beam `thickness` across from `from` to `to`.
    void Beam(const engine::Vector3& from, const engine::Vector3& to, float thickness);
    // A ring about the z axis through the origin (in the x-y plane): its radius and its tube's.
    void Ring(float radius, float tube, int segments, int sides);
    engine::MeshPtr Build() const;

private:
    // A triangle facing `outward`.
    void Face(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
              const engine::Vector3& outward);
    std::vector<engine::Vector3> v_;
    std::vector<engine::Vector2> uv_;
    std::vector<int> tri_;
};

}  // namespace content

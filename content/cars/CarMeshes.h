#pragma once
// Procedural car meshes until art exists: the lower body, the cabin (narrower at the roof), the tyre
// and the rim (cylinders about the x axis).
#include <vector>

#include "engine/core/Vector2.h"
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

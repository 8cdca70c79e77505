#pragma once
// The lamps of a car template (after its model): each of the model's head and tail lamps becomes a
// LightItem with its flare, the head lamps throw a spot beam ahead and down onto the road, the tail
// lamps get a brake glow; the car's LightSystem offers the lamp shapes of its figures (the model's own
// lens and meshes of its own that fill the same place) and BackLights switches the glows.
#include "content/cars/CarData.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"

namespace content {

void FitLamps(engine::GameObject* root, const CarFigures& f);

// A lamp shape's mesh filling the box of the stock lens (centre and half sizes), facing +z.
engine::MeshPtr LampShape(const std::string& shape, const engine::Vector3& centre, const engine::Vector3& half);

}  // namespace content

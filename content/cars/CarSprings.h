#pragma once
// The coil springs seen under each car: one per wheel, inboard of it, from the wheel's mount down to its
// hub, squeezed and stretched every frame as the wheel moves on its suspension.
#include "content/cars/CarData.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"

namespace content {

// A coil of unit height (y from 0 to 1) and the given radius, `turns` turns of a wire `wire` thick.
engine::MeshPtr CoilSpringMesh(float radius, float wire, int turns);

// Keeps a spring object between its wheel mount (its parent) and the wheel's hub.
class SuspensionSpring : public engine::Component {
  public:
    engine::Ref<engine::Transform> hub;  // the wheel's visual, which the vehicle moves
    void LateUpdate() override;
};

// Adds the four springs to a built car (after its wheels).
void FitSprings(engine::GameObject* root, const CarFigures& figures);

}  // namespace content

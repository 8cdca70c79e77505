#pragma once
// The paint parts of a car template: the body's material list, its paintable decal layer (kept under
// the car's name), the shot surface (a mesh collider of the body, switched on only in the decal editor)
// and the decal connector with its painter and the mirror painter on the other side.
#include "content/cars/CarData.h"
#include "engine/core/GameObject.h"

namespace content {

void FitPaint(engine::GameObject* root, const CarFigures& f);

}  // namespace content

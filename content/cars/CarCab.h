#pragma once
// The cab around the driver: what is inside it (dashboard and seats, and the steering wheel
// "SteeringWheel"; the car's model gives the roof, pillars and glass), and the anchor points of the
// first-person view at the driver's eyes.
#include "content/cars/CarData.h"
#include "engine/core/GameObject.h"

namespace content {

// `cabin` is the car's window box, its origin on the lower body's top below the cab's middle.
void FitCab(engine::GameObject* root, engine::GameObject* cabin, const CarFigures& f);

}  // namespace content

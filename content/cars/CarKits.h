#pragma once
// The body kits of a car template: the kit groups its figures offer (front bumper, rear bumper,
// snorkel, lamp bar; three parts each, in chrome or black) under "Kits", each a BodyParts with its
// parts hidden, and the car's BodyPartsController. The kit materials get dirty with the body.
#include "content/cars/CarData.h"
#include "engine/core/GameObject.h"

namespace content {

void FitKits(engine::GameObject* root, const CarFigures& f);

}  // namespace content

#pragma once
// The running gear under a car template (after its wheels): differential housings on both axles,
// drive shafts to each wheel, coil-overs, front brake discs, the front stabiliser with its drop link and
// the rear trailing arms, kept on the moving wheels by the mechanic components. Every rig point carries
// a MechanicGizmo.
#include "content/cars/CarData.h"
#include "engine/core/GameObject.h"

namespace content {

void FitRunningGear(engine::GameObject* root, const CarFigures& f);

}  // namespace content

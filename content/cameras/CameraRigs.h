#pragma once
// The scenes' cameras, with their figures from cameras.json beside this file: the map's driving views
// (the switch with the damage shake and the blur hook, the orbit, first-person and chase rigs) and the
// garage's orbit camera.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Vector3.h"

namespace content {

std::string CamerasFile();
// The switch "Cameras" and its rigs; before the car comes they look at the spawn point from behind
// (heading: degrees about y). Figures that cannot be read throw engine::DataError, which keeps the
// scene from opening.
engine::GameObject* DrivingCameras(const engine::Vector3& spawn, float heading);
// The garage's "Main Camera" with its orbit and pinch detector.
engine::GameObject* GarageCamera();

}  // namespace content

#pragma once
// The vehicle test track: built-in cars (from testtrack/cars.json, until the game's car templates exist)
// and the ground pieces the track tests drive on. Everything is built in the active scene.
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/vehicle/TyreFriction.h"

namespace engine {
class GameObject;
class VehicleController;
}  // namespace engine

namespace content {

// Names of the built-in cars, in the data file's order.
std::vector<std::string> TestCarNames();

// A built-in car resting with its wheels on level ground at `position` (the ground point under the car's
// centre), facing along rotation: rigid body, body box, vehicle controller with a front and a rear axle,
// four wheels and a tyre record. Null with a reason when the name is unknown or the data file is broken.
engine::GameObject* BuildTestCar(const std::string& name, const engine::Vector3& position,
                                 const engine::Quaternion& rotation, std::string* error = nullptr);

// A car by name: the template "CARS/" + name when there is one, else the built-in car. Null with a reason
// when neither exists.
engine::GameObject* SpawnCar(const std::string& name, const engine::Vector3& position,
                             const engine::Quaternion& rotation, std::string* error = nullptr);

// Level ground: a terrain of size x size metres centred on the origin, its surface at height 0.
engine::GameObject* BuildFlatGround(float size);
// A static box whose top face is a plane through `foot` rising at angleDeg along `forward` (horizontal),
// length metres long and width wide.
engine::GameObject* BuildRamp(const engine::Vector3& foot, const engine::Vector3& forward, float angleDeg,
                              float length, float width);
// A flat static slab with its top at height 0 covering [x0, x1] x [z0, z1].
engine::GameObject* BuildSlab(float x0, float x1, float z0, float z1);

// Every wheel of the car on the given ground kind.
void SetSurface(engine::VehicleController& car, engine::FrictionPreset preset);

}  // namespace content

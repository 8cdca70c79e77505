#pragma once
// Pieces that several scenes share: the world camera and sun, a floor slab, the scene loader with its
// overlay, the in-scene loading overlay and the frame counter.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Vector3.h"
#include "game/data/Vardo.h"

namespace content::parts {

engine::GameObject* MainCamera(const engine::Vector3& position, const engine::Vector3& lookAt);
engine::GameObject* Sun(const engine::Vector3& euler, float intensity = 1.1f);
// The scene's sky, ambient light and (outdoors) the haze that hides the far edge of the ground.
void Atmosphere(bool outdoors);
// With the setting world.dusk on, a map is at dusk: the sun low and dim, the sky and the ambient light
// dark, so the cars' head lamps light the road. The sun given is the scene's.
void Dusk(engine::GameObject* sun);
// A drawn box of the given size around centre; a solid one has a collider.
engine::GameObject* Slab(const std::string& name, const engine::Vector3& centre, const engine::Vector3& size,
                         const engine::Color& color, bool solid = true);
// SceneLoader with the loading overlay template, MemoryLeak and FixedFPS, and the interface sounds.
engine::GameObject* SceneServices(int fps = 60);
// The interface sound player (Sfx) with a source for every effect.
engine::GameObject* InterfaceSounds();
// The scene's car spawner with its creation point (position, heading in degrees about y) and the
// drive-type helper; the car is the stored selection, else the catalogue's default.
engine::GameObject* CarSpawner(Vardo::GAME_TYPE type, const engine::Vector3& at, float heading);
// The garage's room round the car: floor with its bay markings (turned to the car's heading, degrees
// about y), walls, roller door, bench, shelves, lamps.
engine::GameObject* GarageRoom(float carHeading);
// The scene's UI root with the car-swap overlay ("Loading") and the frame counter ("Fps").
engine::GameObject* SceneUI();

}  // namespace content::parts

#pragma once
// What a map's ground does to the car, from surfaces.json beside this file: the map's ground detection
// with a surface record for every surface it has (the terrain layers, tagged sheets of tarmac and
// sand, the boulders, and water), each with its effects, procedurally made sounds, grip, drag, dirt and
// skid-mark colour; on a deformable map also the rut digging on every terrain tile, the tiles switched
// by distance, mud meshes that take tyre prints, mud clumps and bushes.
#include <string>
#include <vector>

#include "content/maps/MapData.h"
#include "content/maps/MapTerrain.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Color.h"

namespace content {

// A looping surface sound: noise low-passed at cutoff (Hz), a rumble (Hz, 0 for none), an optional
// tone (Hz), crackle (clicks per sample) and a gain.
struct SurfaceSoundRecipe {
    float cutoff = 0, rumble = 0, tone = 0, crackle = 0, gain = 0;
};
// One second of the sound, its ends blended so that it loops without a click. Same recipe, same clip.
engine::AudioClipPtr MakeSurfaceSound(const std::string& name, const SurfaceSoundRecipe& recipe);

// The surface figures as read (for tests and tools): the deepest rut a map allows, in metres, and the
// problems found in the file.
struct SurfaceFileCheck {
    float deepestRutMetres = 0;
    int surfaces = 0;
    std::vector<std::string> errors;
};
SurfaceFileCheck CheckSurfaceFile(const std::string& json, const std::string& source);
std::string SurfacesFile();

// Fits the map being built (after its ground) with its surfaces and, on a deformable map, the digging.
void FitMapGround(const MapFigures& figures, const BuiltGround& built);

}  // namespace content

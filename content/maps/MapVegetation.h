#pragma once
// What grows and lies on a map (vegetation.json beside this file): grass tufts, conifers in groves and
// along the rim, and stones, each kind one instanced renderer drawn by distance; the trees' trunks are
// colliders. Also the rock mesh the boulders wear.
#include <string>
#include <vector>

#include "content/maps/MapData.h"
#include "engine/render/Mesh.h"

namespace content {

// How many of each were placed (for tests and the log).
struct Vegetation {
    int tufts = 0, trees = 0, stones = 0;
};

// Places them into the scene being built; a map without an entry gets none. A broken entry is
// reported (file and figure) and that map grows nothing.
Vegetation BuildVegetation(const MapFigures& figures);

// A rough rock of about unit size, its bottom flat, shaded in greys by vertex colour; `seed` varies it.
engine::MeshPtr RockMesh(unsigned seed);

}  // namespace content

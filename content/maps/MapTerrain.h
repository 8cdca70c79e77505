#pragma once
// Builds a map's ground into the scene being built: the terrain tiles (tagged "Terrain", under
// "Terrains"), the river's water surface, the boulders of the rock fields and the barrier at the edges.
#include "content/maps/MapData.h"
#include "engine/core/GameObject.h"

namespace content {

struct BuiltGround {
    engine::GameObject* terrains = nullptr;
    int tiles = 0;
};

BuiltGround BuildGround(const MapFigures& figures);

}  // namespace content

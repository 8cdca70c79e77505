#pragma once
// The surface areas of the maps (maps.json, "surfaceAreas": polygons with the ground kind inside) and
// the surface map file built from them, kept as surfacemaps/<map>.bytes beside maps.json. The map
// scenes read that file into their SurfaceMap and show the kind under the car on a diagnostic label.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/maps/MapData.h"
#include "engine/core/GameObject.h"
#include "game/terrain/SurfaceMap.h"
#include "game/terrain/SurfaceMapNode.h"

namespace engine {
class UILabel;
}  // namespace engine

namespace content {

struct SurfaceAreaFigures {
    SurfaceType type = SurfaceType::DIRT;
    // Corners (x, z) in order around the polygon.
    std::vector<std::pair<float, float>> corners;
};

// The areas of one map in the file's text, in order; a broken area is reported in errors (file, map,
// area number, what) and left out.
std::vector<SurfaceAreaFigures> ParseSurfaceAreas(const std::string& json, const std::string& source,
                                                  const std::string& map, std::vector<std::string>& errors);
// The same from the content folder's maps.json.
std::vector<SurfaceAreaFigures> SurfaceAreasOf(const std::string& map, std::vector<std::string>& errors);

// The areas as SurfaceMapArea objects, markers at the corners on the ground plane, under one parent
// "SurfaceAreas" (in the scene being built, else the active scene).
engine::GameObject* PlaceSurfaceAreas(const std::vector<SurfaceAreaFigures>& areas);

struct BuiltSurfaceMap {
    std::vector<std::uint8_t> file;
    int areas = 0, triangles = 0, nodes = 0;
};
// Cuts every SurfaceMapArea under root (in order) and builds the file of all their triangles; an area
// that cannot be cut is an error naming it.
bool BuildSurfaceMapFile(engine::GameObject* root, BuiltSurfaceMap& out, std::string& error);

// content/maps/surfacemaps/<map>.bytes
std::string SurfaceMapFilePath(const std::string& map);
// The bytes of a surface map file; null when it cannot be read.
SurfaceMapAsset ReadSurfaceMapAsset(const std::string& path);

// The map's SurfaceMap, fed the kept file, showing the ground kind on label (the HUD's "SurfaceType").
void FitSurfaceMap(const MapFigures& figures, engine::UILabel* label);

}  // namespace content

#pragma once
// The free-driving places of the maps, from hauling.json beside this file: fuel stations.
#include <map>
#include <string>
#include <vector>

#include "content/maps/MapData.h"

namespace content {

struct HaulPoint {
    float x = 0, z = 0, heading = 0;
};

struct MapHaulingFigures {
    std::vector<HaulPoint> fuelStations;
};

// Reads every map of the text; a map with a missing or impossible figure is reported (file and the
// figure's path) and left out.
std::map<std::string, MapHaulingFigures> ParseMapHauling(const std::string& text, const std::string& source,
                                                         std::vector<std::string>& errors);
// The figures of the content folder, read once; null for a map without any.
const MapHaulingFigures* MapHaulingOf(const std::string& map);

// Builds the map's places into the scene being built.
void FitMapHauling(const MapFigures& figures);

}  // namespace content

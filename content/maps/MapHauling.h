#pragma once
// The free-driving places of the maps, from hauling.json beside this file: fuel stations, the trailer
// stations and the trailers with their cargo, and the anchor points a winch hooks.
#include <map>
#include <string>
#include <vector>

#include "content/maps/MapData.h"

namespace content {

struct HaulPoint {
    float x = 0, z = 0, heading = 0;
};

struct TrailerStationFigures {
    std::string name;
    HaulPoint at;
    float levelUpValue = 0;
    std::string levelUpId;
    std::vector<HaulPoint> approach;
};

struct CargoFigures {
    std::string kind;
    int mass = 0;
    float drag = 0;
};

struct TrailerFigures {
    HaulPoint at;
    std::vector<CargoFigures> cargo;
};

struct AnchorFigures {
    std::string kind;
    HaulPoint at;
};

struct MapHaulingFigures {
    std::vector<HaulPoint> fuelStations;
    std::vector<TrailerStationFigures> trailerStations;
    std::vector<TrailerFigures> trailers;
    std::vector<AnchorFigures> anchors;
};

// Reads every map of the text; a map with a missing or impossible figure is reported (file and the
// figure's path) and left out.
std::map<std::string, MapHaulingFigures> ParseMapHauling(const std::string& text, const std::string& source,
                                                         std::vector<std::string>& errors);
// The figures of the content folder, read once; null for a map without any.
const MapHaulingFigures* MapHaulingOf(const std::string& map);

// Builds the map's places into the scene being built.
void FitMapHauling(const MapFigures& figures);

// The template of an anchor point's screen marker, "UI/CraneHud", and the templates it needs.
inline const std::string kCraneHudTemplate = "UI/CraneHud";

}  // namespace content

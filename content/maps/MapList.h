#pragma once
// The map selection's list (map_list.json beside this file): the top list of maps and categories, and
// the maps of each category, in the order the page shows them.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace content {

struct MapCard {
    std::string map;       // the scene a map card opens; empty on a category
    std::string category;  // the list a category card opens; empty on a map
    std::string title, info;
    engine::Color color;
};

struct MapList {
    std::vector<MapCard> top;
    std::map<std::string, std::vector<MapCard>> categories;
};

// Reads and checks the list: every card names a map of maps.json or a category of the file, and every
// map is listed exactly once. Throws DataError at the first fault.
MapList ParseMapList(const std::string& text, const std::string& file);
// The game's list, read once.
const MapList& GameMapList();

}  // namespace content

#pragma once
// The timed events of the maps, from events.json beside this file, and the event trees they build:
// under the map's game event manager, each event with its start marker in its kind's colour, its time
// start gate, checkpoints with their number markers, finish gate with its level award, and cones.
#include <map>
#include <string>
#include <vector>

#include "content/maps/MapData.h"
#include "game/data/Vardo.h"

namespace engine {
class GameObject;
}

namespace content {

struct EventPoint {
    float x = 0, z = 0;
};

struct EventFigures {
    std::string name;
    Vardo::GameMode kind = Vardo::GameMode::HILLCLIMBING;
    int index = 0;
    EventPoint marker, start, timeStart, finish;
    std::vector<EventPoint> checkpoints, cones, approach;
    float gateWidth = 0;
    int timeLimit = 0, starTime = 0, collisionTime = 0;
    float successPrice = 0, timeMultiplier = 0, starMultiplier = 0, damageMultiplier = 0, maxDamagePrice = 0;
    float levelUpValue = 0;
    std::string levelUpId;
};

struct MapEventsFigures {
    int mapId = 0;
    std::vector<EventFigures> events;
    // Of the map's entry as written.
    std::uint64_t fingerprint = 0;
};

// Reads the events of every map in the text; an event with a missing or impossible figure is
// reported (file and the figure's path) and left out, a broken map leaves out its events.
std::map<std::string, MapEventsFigures> ParseMapEvents(const std::string& text, const std::string& source,
                                                       std::vector<std::string>& errors);
// The events of the content folder, read once; null for a map without events.
const MapEventsFigures* MapEventsOf(const std::string& map);

// The particle burst a passed checkpoint gives.
inline const std::string kCheckPointEffect = "Events/CheckPointEffect";
void RegisterEventTemplates();

// Builds the map's game event manager and its events into the scene being built (nothing for a map
// without events); returns the manager's object or null.
engine::GameObject* FitMapEvents(const MapFigures& figures);

}  // namespace content

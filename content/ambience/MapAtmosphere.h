#pragma once
// A map's ambience from atmosphere.json: the ambient schedule with its sound items and, on a stormy
// map, the thunderstorm (a flash high in the sky that lights it, and the thunder), all playing through
// the game mixer's "Atmospheric" group. Maps without an entry are quiet.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

namespace content {

struct AmbientSound {
    std::string sound;  // "birds", "wind", "rain"
    int variant = 0;
    float volume = 0.1f;
    float maxDuration = 10;
};

struct Thunderstorm {
    engine::Vector3 at;
    float brightness = 1;
    float volume = 1;
};

struct MapAtmosphereFigures {
    int loopTime = 60;
    std::vector<AmbientSound> sounds;
    std::optional<Thunderstorm> thunderstorm;
};

// The map's entry; none when the map has none. A broken entry throws the reader's DataError.
std::optional<MapAtmosphereFigures> ReadMapAtmosphere(const std::string& map);
// Builds the map's ambience (nothing without an entry); a broken entry is logged and left out.
void FitMapAtmosphere(const std::string& map);

}  // namespace content

#pragma once
// The figures of the driving maps, read from maps.json beside this file, and the ground they describe:
// heights in metres and texture weights at any point of the map.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/data/Vardo.h"

namespace content {

struct Disc {
    float x = 0, z = 0, radius = 0;
    int boulders = 0;
};

// A graded road between two points of the ground: flat across its width, rising evenly from the
// ground's height at one end to the ground's height at the other, with banks that blend into the
// ground beside it.
struct Ramp {
    float fromX = 0, fromZ = 0, toX = 0, toZ = 0;
    float width = 0, bank = 0;
    int layer = 3;  // the layer its road is painted with (gravel unless the map names another)
};

// Every figure comes from the file; only rockSlope may be left out.
struct MapFigures {
    std::string name;
    Vardo::GAME_TYPE gameType = Vardo::GAME_TYPE::MAP;
    int tiles = 0;
    float tileSize = 0, height = 0;
    int heightmap = 0, alphamap = 0;
    std::vector<std::string> layers;
    float base = 0;
    float hillAmplitude = 0, hillWavelength = 0;
    int hillOctaves = 0;
    unsigned seed = 0;
    // The river valley and its channel (Map_02 style); absent on maps without a river.
    struct River {
        float floor = 0, halfWidth = 0;
        float waveA = 0, periodA = 0, waveB = 0, periodB = 0;
        float width = 0, bank = 0, depth = 0, water = 0;
    };
    std::optional<River> river;
    // Raised ground along the map's edges.
    float rimHeight = 0, rimWidth = 0;
    std::vector<Disc> mudFields, rockFields;
    // Flat basins (a frozen lake) a little below the ground at their centre, painted with the fourth
    // layer over their flat part.
    std::vector<Disc> lakes;
    // Bowls of water in the ground: ponds and puddles, `depth` metres deep at their middle.
    struct Pond {
        float x = 0, z = 0, radius = 0, depth = 0;
    };
    std::vector<Pond> ponds;
    std::vector<Ramp> ramps;
    float rockSlope = 30;  // degrees where the ground turns to rock
    float spawnX = 0, spawnZ = 0, spawnHeading = 0;
    // Of the map's entry as written: a replay made on other ground says so.
    std::uint64_t fingerprint = 0;

    float size() const { return float(tiles) * tileSize; }
};

// Reads every map of the file; a map with a missing or impossible figure is reported (file and the
// figure's path, "<map>.terrain.heightmap") and left out.
std::map<std::string, MapFigures> ParseMaps(const std::string& json, const std::string& source,
                                            std::vector<std::string>& errors);
// The maps of the content folder, read once.
const std::map<std::string, MapFigures>& Maps();

// The ground of one map.
class MapGround {
  public:
    static constexpr int kGrass = 0, kMud = 1, kRock = 2, kGravel = 3;

    explicit MapGround(const MapFigures& figures) : f_(figures) {}
    const MapFigures& figures() const { return f_; }

    // Ground height in metres at a map point (0 .. figures().height).
    float Height(float x, float z) const;
    // How much of a ramp's road is at the point: 1 on the road, 0 beyond its banks.
    float RampWeight(float x, float z) const;
    // The river's centre line across x at a point along z.
    float RiverX(float z) const;
    // The water surface's height, when the map has a river.
    float WaterLevel() const;
    // The water surface's height of a pond (a little below the lowest ground round its edge).
    float PondLevel(const MapFigures::Pond& pond) const;
    // Whether the point lies under a pond's water.
    bool InPond(float x, float z) const;
    // How much of a lake's flat floor is at the point: 1 on it, 0 on its shore and beyond.
    float LakeWeight(float x, float z) const;
    // Weights of the four layers at a point, given the ground's slope there (degrees); they sum to 1.
    std::array<float, 4> Weights(float x, float z, float slopeDeg) const;

  private:
    float NaturalHeight(float x, float z) const;
    float LakeLevel(const Disc& lake) const;
    const MapFigures& f_;
};

}  // namespace content

/*
 * Reads and checks the figures of the driving maps, then computes ground height and texture
 * weights from them by formula, with no stored grid. ReadMap refuses figures the formulas could
 * not take, such as a ramp of no length. In MapGround, NaturalHeight layers hills, rock, river,
 * lakes, ponds, rim and mud; Height lays the ramps over that, and Weights turns the same kinds of
 * shape into paint. The results depend only on the figures and the point asked for, so repeated
 * queries agree.
 */
#include "content/maps/MapData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/Content.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"

namespace content {

namespace {

using engine::DataValue;

bool PowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

std::vector<Disc> Discs(const DataValue& j, const char* key, float mapSize, bool withBoulders) {
    std::vector<Disc> out;
    auto list = j.Find(key);
    if (!list) return out;
    for (const DataValue& d : list->Items()) {
        const std::size_t n = withBoulders ? 4 : 3;
        if (!d.IsList() || d.Items().size() != n)
            d.Expected(withBoulders ? "[x, z, radius, boulders]" : "[x, z, radius]");
        auto item = d.Items();
        Disc disc{item[0].AsNumber(0, mapSize), item[1].AsNumber(0, mapSize), item[2].AsNumber(0, 1e5f),
                  withBoulders ? item[3].AsInteger(0, 200) : 0};
        if (disc.radius <= 0) item[2].Expected("a radius above 0");
        out.push_back(disc);
    }
    return out;
}

std::vector<Ramp> Ramps(const DataValue& j, float mapSize, const std::vector<std::string>& layers) {
    std::vector<Ramp> out;
    auto list = j.Find("ramps");
    if (!list) return out;
    for (const DataValue& r : list->Items()) {
        if (!r.IsObject()) r.Expected("{\"from\": [x, z], \"to\": [x, z], \"width\": W, \"bank\": B}");
        auto from = r.Get("from").AsNumbers(2, 0, mapSize), to = r.Get("to").AsNumbers(2, 0, mapSize);
        Ramp ramp{from[0], from[1], to[0], to[1], r.Number("width", 2, 100), r.Number("bank", 0, 200)};
        // Choice gives the position in layers, the same numbering kGrass to kGravel use; without
        // the key the ramp keeps its default 3.
        if (r.Has("layer")) ramp.layer = r.Choice("layer", layers);
        // Along divides by the ramp's squared length, which would be 0 here.
        if (from == to) r.Get("to").Expected("an end apart from the start");
        out.push_back(ramp);
    }
    return out;
}

MapFigures ReadMap(const std::string& name, const DataValue& j) {
    if (!j.IsObject()) j.Expected("an object of the map's figures");
    MapFigures m;
    m.name = name;
    m.fingerprint = j.Fingerprint();
    static const std::vector<std::string> kinds{"MAP", "DEFORM_MAP", "ARCADE"};
    // Parallel to kinds: the index Choice finds in one is used on the other, so both must keep the
    // same order.
    static const Vardo::GAME_TYPE types[] = {Vardo::GAME_TYPE::MAP, Vardo::GAME_TYPE::DEFORM_MAP,
                                             Vardo::GAME_TYPE::ARCADE};
    m.gameType = types[j.Choice("gameType", kinds)];
    // The terrain comes first because the figures after it are bounded by m.height or m.size().
    const DataValue t = j.Object("terrain");
    m.tiles = t.Integer("tiles", 1, 16);
    m.tileSize = t.Number("tileSize", 16, 4096);
    m.height = t.Number("height", 1, 2000);
    m.heightmap = t.Integer("heightmap", 33, 4097);
    m.alphamap = t.Integer("alphamap", 16, 2048);
    // 513 passes because 512 is a power of two; 512 fails because 511 is not.
    if (!PowerOfTwo(m.heightmap - 1)) t.Get("heightmap").Expected("2^n + 1 samples");
    if (!PowerOfTwo(m.alphamap)) t.Get("alphamap").Expected("2^n cells");
    const DataValue layers = j.Get("layers");
    if (!layers.IsList() || layers.Items().size() != 4)
        layers.Expected("the names of the four layers grass, mud, rock, gravel");
    for (const DataValue& l : layers.Items()) m.layers.push_back(l.AsText());
    m.base = j.Number("base", 0, m.height);
    const DataValue h = j.Object("hills");
    m.hillAmplitude = h.Number("amplitude", 0, m.height);
    m.hillWavelength = h.Number("wavelength", 1, 1e5f);
    m.hillOctaves = h.Integer("octaves", 1, 8);
    m.seed = unsigned(h.Integer("seed", 0, 1000000));
    if (j.Has("valley") || j.Has("river")) {
        MapFigures::River r;
        const DataValue v = j.Object("valley");
        r.floor = v.Number("floor", 0, m.height);
        r.halfWidth = v.Number("halfWidth", 1, m.size());
        const DataValue rv = j.Object("river");
        r.waveA = rv.Number("waveA", 0, m.size());
        r.periodA = rv.Number("periodA", 1, 1e5f);
        r.waveB = rv.Number("waveB", 0, m.size());
        r.periodB = rv.Number("periodB", 1, 1e5f);
        r.width = rv.Number("width", 1, r.halfWidth);
        r.bank = rv.Number("bank", 0, r.halfWidth);
        // Depth is at most the floor, so the bed is not below 0, and water is at most the depth,
        // so the surface does not rise over the valley floor. Floor 20, depth 3 and water 2 give a
        // bed at 17 and a surface at 19.
        r.depth = rv.Number("depth", 0.2f, r.floor);
        r.water = rv.Number("water", 0.1f, r.depth);
        m.river = r;
    }
    if (j.Has("rim")) {
        const DataValue rim = j.Object("rim");
        m.rimHeight = rim.Number("height", 0, m.height);
        m.rimWidth = rim.Number("width", 1, m.size() / 2);
    }
    m.mudFields = Discs(j, "mudFields", m.size(), false);
    m.rockFields = Discs(j, "rockFields", m.size(), true);
    m.lakes = Discs(j, "lakes", m.size(), false);
    if (auto ponds = j.Find("ponds"))
        for (const DataValue& p : ponds->Items()) {
            auto v = p.AsNumbers(4, 0, m.size());
            // NaturalHeight divides by the squared radius, so a radius of 0 has to be stopped
            // here.
            if (v[2] <= 0 || v[3] <= 0) p.Expected("[x, z, radius, depth] with a radius and a depth above 0");
            m.ponds.push_back({v[0], v[1], v[2], v[3]});
        }
    m.ramps = Ramps(j, m.size(), m.layers);
    m.rockSlope = j.Number("rockSlope", 5, 85, m.rockSlope);
    const DataValue spawn = j.Get("spawn");
    if (!spawn.IsList() || spawn.Items().size() != 3) spawn.Expected("[x, z, heading]");
    auto at = spawn.Items();
    m.spawnX = at[0].AsNumber(-1e9f, 1e9f);
    m.spawnZ = at[1].AsNumber(-1e9f, 1e9f);
    m.spawnHeading = at[2].AsNumber(-360, 360);
    if (m.spawnX < 0 || m.spawnZ < 0 || m.spawnX > m.size() || m.spawnZ > m.size())
        spawn.Fail("is outside the map");
    return m;
}

// --- noise: smooth value noise on an integer lattice, summed over octaves ---

float Lattice(int x, int z, unsigned seed) {
    // Hashes a lattice corner into -1 .. 1. Unsigned arithmetic wraps, so negative coordinates
    // work too, and the low 24 bits become the value: 0 gives -1, 0xffffff gives 1. Changing a
    // constant reshapes the hills of existing maps.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0xffffff) * 2 - 1;
}

// Expects t in 0 .. 1. The slope is 0 at both ends, so neighbouring noise cells and blended shapes
// join without a crease; 0.25 gives about 0.156.
float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

float ValueNoise(float x, float z, unsigned seed) {
    // Floor, not a plain cast to int, which would round towards zero: -0.5 belongs to cell -1,
    // halfway across it.
    float fx = std::floor(x), fz = std::floor(z);
    int ix = int(fx), iz = int(fz);
    float tx = Smooth(x - fx), tz = Smooth(z - fz);
    float a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
    float c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// 0 .. 1.
float Fractal(float x, float z, float wavelength, int octaves, unsigned seed) {
    // Each octave halves the amplitude and the wavelength and shifts the seed to get a pattern of
    // its own. Dividing by norm keeps the sum in -1 .. 1: three octaves weigh 1, 0.5 and 0.25, so
    // norm is 1.75.
    float sum = 0, amp = 1, norm = 0, freq = 1 / wavelength;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * ValueNoise(x * freq, z * freq, seed + unsigned(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        freq *= 2;
    }
    return sum / norm * 0.5f + 0.5f;
}

float SmoothStep(float e0, float e1, float x) {
    // Equal edges, as from a bank of 0, make a hard step instead of a division by zero.
    if (e0 == e1) return x < e0 ? 0.0f : 1.0f;
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return Smooth(t);
}

// 1 inside the disc, fading to 0 over its outer fifth.
float DiscWeight(const Disc& d, float x, float z) {
    float dx = x - d.x, dz = z - d.z, r2 = dx * dx + dz * dz;
    if (r2 >= d.radius * d.radius) return 0;
    return 1 - SmoothStep(d.radius * 0.8f, d.radius, std::sqrt(r2));
}

}  // namespace

std::map<std::string, MapFigures> ParseMaps(const std::string& text, const std::string& source,
                                            std::vector<std::string>& errors) {
    std::map<std::string, MapFigures> maps;
    engine::CollectDataErrors(errors, [&] {
        const engine::DataFile file = engine::DataFile::Parse(text, source);
        for (const auto& map : file.root().Members()) {
            if (map.first.empty() || map.first[0] == '_') continue;
            engine::CollectDataErrors(errors, [&] { maps.emplace(map.first, ReadMap(map.first, map.second)); });
        }
    });
    return maps;
}

const std::map<std::string, MapFigures>& Maps() {
    static const std::map<std::string, MapFigures> maps = [] {
        const std::string path = ContentDir() + "/maps/maps.json";
        std::vector<std::string> errors;
        std::map<std::string, MapFigures> m;
        if (auto text = engine::ReadTextFile(path))
            m = ParseMaps(*text, path, errors);
        else
            errors.push_back(engine::DataError(path, "", "cannot be read").what());
        for (auto& e : errors) engine::Debug::LogError(e);
        return m;
    }();
    return maps;
}

// Two sine waves about the middle line. On a map 1024 across with waveA 60, periodA 800 and waveB
// 0, z = 200 is a quarter period, so the centre is at 572. Without a river the result lies far off
// the map.
float MapGround::RiverX(float z) const {
    if (!f_.river) return -1e9f;
    const auto& r = *f_.river;
    const float twoPi = 6.2831853f;
    return f_.size() / 2 + r.waveA * std::sin(z / r.periodA * twoPi) +
           r.waveB * std::sin(z / r.periodB * twoPi);
}

float MapGround::WaterLevel() const {
    if (!f_.river) return -1;
    return f_.river->floor - f_.river->depth + f_.river->water;
}

namespace {

struct OnRamp {
    float t = 0, weight = 0;
};

// Where along the ramp the point lies (0 at its start, 1 at its end) and how much of its road is there.
OnRamp Along(const Ramp& r, float x, float z) {
    // Projects the point onto the ramp's line. Clamping t measures points beyond an end from that
    // end, so the road closes in a rounded cap. On a ramp from (0, 0) to (100, 0), 6 wide with a
    // bank of 4, the point (50, 5) has t 0.5 and, midway between 3 and 7, weight 0.5.
    const float dx = r.toX - r.fromX, dz = r.toZ - r.fromZ;
    const float t = std::clamp(((x - r.fromX) * dx + (z - r.fromZ) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
    const float ox = x - (r.fromX + t * dx), oz = z - (r.fromZ + t * dz);
    const float off = std::sqrt(ox * ox + oz * oz);
    return {t, 1 - SmoothStep(r.width / 2, r.width / 2 + r.bank, off)};
}

}  // namespace

float MapGround::RampWeight(float x, float z) const {
    float w = 0;
    for (const Ramp& r : f_.ramps) w = std::max(w, Along(r, x, z).weight);
    return w;
}

float MapGround::Height(float x, float z) const {
    float h = NaturalHeight(x, z);
    for (const Ramp& r : f_.ramps) {
        const OnRamp on = Along(r, x, z);
        if (on.weight <= 0) continue;
        // The ends rest on NaturalHeight, so one ramp's grade does not depend on another's. Ends
        // at 10 and 20 give 15 at t 0.5; ground at 25 with weight 0.5 then comes to 20. Where
        // ramps overlap, the later one blends over what the earlier left.
        const float road = NaturalHeight(r.fromX, r.fromZ) + (NaturalHeight(r.toX, r.toZ) - NaturalHeight(r.fromX, r.fromZ)) * on.t;
        h += (road - h) * on.weight;
    }
    return std::clamp(h, 0.0f, f_.height);
}

// The order is part of the shape, as each step works on the height the last one left: a lake
// flattens the rock bumps under it, and a pond sinks into a lake's floor.
float MapGround::NaturalHeight(float x, float z) const {
    float h = f_.base + f_.hillAmplitude * Fractal(x, z, f_.hillWavelength, f_.hillOctaves, f_.seed);
    for (const Disc& d : f_.rockFields) {
        float w = DiscWeight(d, x, z);
        if (w > 0) h += w * 2.5f * Fractal(x, z, 6, 3, f_.seed + 77);
    }
    if (f_.river) {
        const auto& r = *f_.river;
        float d = std::abs(x - RiverX(z));
        // The valley floor is flat around the river; the hills rise beyond it.
        h = r.floor + (h - r.floor) * SmoothStep(r.halfWidth, r.halfWidth * 2, d);
        float bed = r.floor - r.depth;
        // With floor 20, depth 3, width 12 and bank 8 the bed is 17 out to 6 from the centre line,
        // 18.5 at 10 and back at 20 from 14 on.
        h = bed + (h - bed) * SmoothStep(r.width / 2, r.width / 2 + r.bank, d);
    }
    // A lake's floor lies a little below the lowest hills round it, its shore blending out to its rim.
    for (const Disc& d : f_.lakes) {
        const float level = LakeLevel(d);
        const float dx = x - d.x, dz = z - d.z;
        h = level + (h - level) * SmoothStep(d.radius * 0.75f, d.radius, std::sqrt(dx * dx + dz * dz));
    }
    // A pond is a bowl pressed into the ground.
    for (const MapFigures::Pond& p : f_.ponds) {
        // r2 is the squared distance as a share of the squared radius. Squaring 1 - r2 levels the
        // bowl off at its rim: halfway out, a pond 2 deep sinks 2 * 0.75 * 0.75 = 1.125.
        const float dx = x - p.x, dz = z - p.z, r2 = (dx * dx + dz * dz) / (p.radius * p.radius);
        if (r2 < 1) h -= p.depth * (1 - r2) * (1 - r2);
    }
    // The rim after the river, so the valley too climbs out at the map's ends.
    if (f_.rimWidth > 0) {
        float edge = std::min({x, z, f_.size() - x, f_.size() - z});
        h += f_.rimHeight * (1 - SmoothStep(0, f_.rimWidth, edge));
    }
    for (const Disc& d : f_.mudFields) h -= 0.4f * DiscWeight(d, x, z);
    return std::clamp(h, 0.0f, f_.height);
}

// Samples the bare hills at the centre and at sixteen points of the rim. It cannot ask
// NaturalHeight, which calls it and would recurse without end, so the hill formula here must stay
// equal to the one there.
float MapGround::LakeLevel(const Disc& d) const {
    auto hills = [&](float x, float z) {
        return f_.base + f_.hillAmplitude * Fractal(x, z, f_.hillWavelength, f_.hillOctaves, f_.seed);
    };
    float lowest = hills(d.x, d.z);
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) / 16 * 6.2831853f;
        lowest = std::min(lowest, hills(d.x + d.radius * std::cos(a), d.z + d.radius * std::sin(a)));
    }
    return lowest - 0.8f;
}

float MapGround::PondLevel(const MapFigures::Pond& p) const {
    float lowest = 1e9f;
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) / 16 * 6.2831853f;
        lowest = std::min(lowest, NaturalHeight(p.x + p.radius * std::cos(a), p.z + p.radius * std::sin(a)));
    }
    return lowest - 0.04f;
}

bool MapGround::InPond(float x, float z) const {
    for (const MapFigures::Pond& p : f_.ponds) {
        const float dx = x - p.x, dz = z - p.z;
        // The cheap radius test comes first, since PondLevel takes sixteen heights. Height
        // includes the ramps, so a road raised above the water through a pond does not count as
        // under it.
        if (dx * dx + dz * dz < p.radius * p.radius && Height(x, z) < PondLevel(p)) return true;
    }
    return false;
}

float MapGround::LakeWeight(float x, float z) const {
    float w = 0;
    for (const Disc& d : f_.lakes) {
        const float dx = x - d.x, dz = z - d.z;
        // Ends inside the flat floor: with a radius of 100 the paint fades out from 70 to 75, and
        // the shore begins only at 75.
        w = std::max(w, 1 - SmoothStep(d.radius * 0.7f, d.radius * 0.75f, std::sqrt(dx * dx + dz * dz)));
    }
    return w;
}

std::array<float, 4> MapGround::Weights(float x, float z, float slopeDeg) const {
    std::array<float, 4> w{1, 0, 0, 0};
    float mud = 0;
    for (const Disc& d : f_.mudFields) mud = std::max(mud, DiscWeight(d, x, z));
    float rock = SmoothStep(f_.rockSlope - 6, f_.rockSlope + 6, slopeDeg);
    for (const Disc& d : f_.rockFields) rock = std::max(rock, DiscWeight(d, x, z));
    float gravel = 0;
    if (f_.river) {
        float d = std::abs(x - RiverX(z));
        gravel =
            1 - SmoothStep(f_.river->width / 2 + f_.river->bank, f_.river->width / 2 + f_.river->bank + 6, d);
        // Mud along the river's edge of the valley floor.
        mud = std::max(
            mud, 0.6f * (1 - SmoothStep(0, 10, std::abs(d - (f_.river->width / 2 + f_.river->bank + 10)))));
    }
    // A ramp's road is its layer (gravel unless it says), whatever the ground was.
    for (const Ramp& r : f_.ramps) {
        const float road = Along(r, x, z).weight;
        if (road <= 0) continue;
        if (r.layer == kGravel) gravel = std::max(gravel, road);
        if (r.layer == kMud) mud = std::max(mud, road);
        if (r.layer == kRock) rock = std::max(rock, road);
        // Mud outranks gravel in the mix below, so it has to fade for a gravel road to show.
        if (r.layer != kMud) mud *= 1 - road;
        if (r.layer != kGravel) gravel *= 1 - road;
    }
    // A lake's floor is the fourth layer and nothing else.
    if (float lake = LakeWeight(x, z); lake > 0) {
        gravel = std::max(gravel, lake);
        mud *= 1 - lake;
        rock *= 1 - lake;
    }
    // Rock wins over mud, mud over gravel, gravel over grass.
    w[kRock] = rock;
    w[kMud] = (1 - rock) * mud;
    w[kGravel] = (1 - rock) * (1 - mud) * gravel;
    // The rest equals (1 - rock) * (1 - mud) * (1 - gravel), so weights in 0 .. 1 leave no
    // negative grass. Rock 0.5, mud 0.5 and gravel 1 come out as 0.5, 0.25 and 0.25, with no
    // grass.
    w[kGrass] = 1 - w[kRock] - w[kMud] - w[kGravel];
    return w;
}

}  // namespace content

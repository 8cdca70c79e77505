#include "content/maps/MapData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/Content.h"
#include "engine/core/Log.h"

namespace content {

namespace {

using nlohmann::json;

struct MapError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float Num(const json& j, const char* key, float lo, float hi) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) throw MapError(std::string("'") + key + "' must be a number");
    float v = it->get<float>();
    if (!std::isfinite(v) || v < lo || v > hi)
        throw MapError(std::string("'") + key + "' is " + std::to_string(v) + ", outside " +
                       std::to_string(lo) + " .. " + std::to_string(hi));
    return v;
}

const json& Obj(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_object()) throw MapError(std::string("'") + key + "' must be an object");
    return *it;
}

bool PowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

std::vector<Disc> Discs(const json& j, const char* key, float mapSize, bool withBoulders) {
    std::vector<Disc> out;
    auto it = j.find(key);
    if (it == j.end()) return out;
    if (!it->is_array()) throw MapError(std::string("'") + key + "' must be a list");
    for (const json& d : *it) {
        std::size_t n = withBoulders ? 4 : 3;
        if (!d.is_array() || d.size() != n)
            throw MapError(std::string("each of '") + key + "' must be " + std::to_string(n) + " numbers");
        for (const json& v : d)
            if (!v.is_number()) throw MapError(std::string("each of '") + key + "' must be numbers");
        Disc disc{d[0].get<float>(), d[1].get<float>(), d[2].get<float>(),
                  withBoulders ? d[3].get<int>() : 0};
        if (disc.x < 0 || disc.z < 0 || disc.x > mapSize || disc.z > mapSize || disc.radius <= 0 ||
            disc.boulders < 0 || disc.boulders > 200)
            throw MapError(std::string("'") + key + "' holds a field outside the map");
        out.push_back(disc);
    }
    return out;
}

MapFigures ReadMap(const std::string& name, const json& j) {
    if (!j.is_object()) throw MapError("not an object");
    MapFigures m;
    m.name = name;
    std::string type = j.value("gameType", "");
    if (type == "MAP")
        m.gameType = Vardo::GAME_TYPE::MAP;
    else if (type == "DEFORM_MAP")
        m.gameType = Vardo::GAME_TYPE::DEFORM_MAP;
    else if (type == "ARCADE")
        m.gameType = Vardo::GAME_TYPE::ARCADE;
    else
        throw MapError("'gameType' must be MAP, DEFORM_MAP or ARCADE");
    const json& t = Obj(j, "terrain");
    m.tiles = int(Num(t, "tiles", 1, 16));
    m.tileSize = Num(t, "tileSize", 16, 4096);
    m.height = Num(t, "height", 1, 2000);
    m.heightmap = int(Num(t, "heightmap", 33, 4097));
    m.alphamap = int(Num(t, "alphamap", 16, 2048));
    if (!PowerOfTwo(m.heightmap - 1)) throw MapError("'heightmap' must be 2^n + 1 samples");
    if (!PowerOfTwo(m.alphamap)) throw MapError("'alphamap' must be 2^n cells");
    auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array() || layers->size() != 4)
        throw MapError("'layers' must name the four layers grass, mud, rock, gravel");
    for (const json& l : *layers) {
        if (!l.is_string()) throw MapError("'layers' must be names");
        m.layers.push_back(l.get<std::string>());
    }
    m.base = Num(j, "base", 0, m.height);
    const json& h = Obj(j, "hills");
    m.hillAmplitude = Num(h, "amplitude", 0, m.height);
    m.hillWavelength = Num(h, "wavelength", 1, 1e5f);
    m.hillOctaves = int(Num(h, "octaves", 1, 8));
    m.seed = unsigned(Num(h, "seed", 0, 1e6f));
    if (j.contains("valley") || j.contains("river")) {
        MapFigures::River r;
        const json& v = Obj(j, "valley");
        r.floor = Num(v, "floor", 0, m.height);
        r.halfWidth = Num(v, "halfWidth", 1, m.size());
        const json& rv = Obj(j, "river");
        r.waveA = Num(rv, "waveA", 0, m.size());
        r.periodA = Num(rv, "periodA", 1, 1e5f);
        r.waveB = Num(rv, "waveB", 0, m.size());
        r.periodB = Num(rv, "periodB", 1, 1e5f);
        r.width = Num(rv, "width", 1, r.halfWidth);
        r.bank = Num(rv, "bank", 0, r.halfWidth);
        r.depth = Num(rv, "depth", 0.2f, r.floor);
        r.water = Num(rv, "water", 0.1f, r.depth);
        m.river = r;
    }
    if (j.contains("rim")) {
        const json& rim = Obj(j, "rim");
        m.rimHeight = Num(rim, "height", 0, m.height);
        m.rimWidth = Num(rim, "width", 1, m.size() / 2);
    }
    m.mudFields = Discs(j, "mudFields", m.size(), false);
    m.rockFields = Discs(j, "rockFields", m.size(), true);
    if (j.contains("rockSlope")) m.rockSlope = Num(j, "rockSlope", 5, 85);
    auto spawn = j.find("spawn");
    if (spawn == j.end() || !spawn->is_array() || spawn->size() != 3 || !(*spawn)[0].is_number() ||
        !(*spawn)[1].is_number() || !(*spawn)[2].is_number())
        throw MapError("'spawn' must be x, z and a heading");
    m.spawnX = (*spawn)[0].get<float>();
    m.spawnZ = (*spawn)[1].get<float>();
    m.spawnHeading = (*spawn)[2].get<float>();
    if (m.spawnX < 0 || m.spawnZ < 0 || m.spawnX > m.size() || m.spawnZ > m.size())
        throw MapError("'spawn' is outside the map");
    return m;
}

// --- noise: smooth value noise on an integer lattice, summed over octaves ---

float Lattice(int x, int z, unsigned seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0xffffff) * 2 - 1;
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

float ValueNoise(float x, float z, unsigned seed) {
    float fx = std::floor(x), fz = std::floor(z);
    int ix = int(fx), iz = int(fz);
    float tx = Smooth(x - fx), tz = Smooth(z - fz);
    float a = Lattice(ix, iz, seed), b = Lattice(ix + 1, iz, seed);
    float c = Lattice(ix, iz + 1, seed), d = Lattice(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// 0 .. 1.
float Fractal(float x, float z, float wavelength, int octaves, unsigned seed) {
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
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        errors.push_back(source + ": not a JSON object");
        return maps;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key().empty() || it.key()[0] == '_') continue;
        try {
            maps.emplace(it.key(), ReadMap(it.key(), it.value()));
        } catch (const std::exception& e) {
            errors.push_back(source + ": map " + it.key() + ": " + e.what());
        }
    }
    return maps;
}

const std::map<std::string, MapFigures>& Maps() {
    static const std::map<std::string, MapFigures> maps = [] {
        std::string path = ContentDir() + "/maps/maps.json";
        std::vector<std::string> errors;
        std::map<std::string, MapFigures> m;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            errors.push_back(path + ": cannot be read");
        } else {
            std::stringstream ss;
            ss << in.rdbuf();
            m = ParseMaps(ss.str(), path, errors);
        }
        for (auto& e : errors) engine::Debug::LogError(e);
        return m;
    }();
    return maps;
}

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

float MapGround::Height(float x, float z) const {
    float h = f_.base + f_.hillAmplitude * Fractal(x, z, f_.hillWavelength, f_.hillOctaves, f_.seed);
    if (f_.rimWidth > 0) {
        float edge = std::min({x, z, f_.size() - x, f_.size() - z});
        h += f_.rimHeight * (1 - SmoothStep(0, f_.rimWidth, edge));
    }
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
        h = bed + (h - bed) * SmoothStep(r.width / 2, r.width / 2 + r.bank, d);
    }
    for (const Disc& d : f_.mudFields) h -= 0.4f * DiscWeight(d, x, z);
    return std::clamp(h, 0.0f, f_.height);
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
    // Rock wins over mud, mud over gravel, gravel over grass.
    w[kRock] = rock;
    w[kMud] = (1 - rock) * mud;
    w[kGravel] = (1 - rock) * (1 - mud) * gravel;
    w[kGrass] = 1 - w[kRock] - w[kMud] - w[kGravel];
    return w;
}

}  // namespace content

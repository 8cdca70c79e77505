#include "content/maps/MapTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "content/maps/MapVegetation.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/terrain/TerrainData.h"
#include "game/ambience/SceneBehaviours.h"
#include "game/terrain/WaterSimulation.h"

namespace content {

namespace {

using namespace engine;

MaterialPtr Plain(const std::string& name, const Color& c, float gloss) {
    auto m = std::make_shared<Material>("Standard");
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// Made-up pictures for the layers until painted ones exist, shared by every tile and map.
std::shared_ptr<Texture2D> LayerPicture(const std::string& name) {
    struct Look {
        Color dark, light;
        float grain, smoothness;
    };
    static const std::map<std::string, Look> looks = {
        {"Grass", {Color(0.20f, 0.30f, 0.11f), Color(0.42f, 0.52f, 0.22f), 1.5f, 0.05f}},
        {"Mud", {Color(0.18f, 0.12f, 0.07f), Color(0.36f, 0.26f, 0.16f), 0.8f, 0.35f}},
        {"Rock", {Color(0.33f, 0.32f, 0.30f), Color(0.58f, 0.56f, 0.52f), 1.0f, 0.1f}},
        {"Gravel", {Color(0.38f, 0.35f, 0.31f), Color(0.66f, 0.62f, 0.55f), 4.0f, 0.05f}},
        {"Snow", {Color(0.60f, 0.64f, 0.70f), Color(0.78f, 0.81f, 0.86f), 1.2f, 0.15f}},
        {"DeepSnow", {Color(0.56f, 0.60f, 0.67f), Color(0.74f, 0.77f, 0.83f), 0.7f, 0.1f}},
        {"Ice", {Color(0.34f, 0.46f, 0.55f), Color(0.52f, 0.64f, 0.72f), 0.4f, 0.8f}},
    };
    static std::map<std::string, std::shared_ptr<Texture2D>> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    auto look = looks.find(name);
    if (look == looks.end()) return nullptr;
    auto tex = ProceduralTexture::Ground(look->second.dark, look->second.light, 256,
                                         std::uint32_t(std::hash<std::string>{}(name)), look->second.grain);
    tex->name = name;
    return made.emplace(name, tex).first->second;
}

std::vector<TerrainLayer> Layers(const MapFigures& f) {
    std::vector<TerrainLayer> layers;
    for (const std::string& name : f.layers) {
        TerrainLayer l;
        l.name = name;
        l.tileSize = {8, 8};
        l.diffuseTexture = LayerPicture(name);
        l.smoothness = name == "Mud" ? 0.35f : name == "Ice" ? 0.8f : 0.05f;
        layers.push_back(l);
    }
    return layers;
}

// The ground's heights on a lattice over the whole map, read between its points bilinearly: the ground
// has no features below a couple of metres, so fine heightmaps need not evaluate it at every sample.
class HeightGrid {
  public:
    static constexpr float kMaxSpacing = 2;

    HeightGrid(const MapFigures& f, const MapGround& ground) {
        float step = f.tileSize / float(f.heightmap - 1);
        spacing_ = std::max(step, kMaxSpacing);
        n_ = int(std::ceil(f.size() / spacing_)) + 1;
        values_.resize(std::size_t(n_) * std::size_t(n_));
        for (int r = 0; r < n_; ++r)
            for (int c = 0; c < n_; ++c)
                values_[std::size_t(r) * std::size_t(n_) + std::size_t(c)] =
                    ground.Height(float(c) * spacing_, float(r) * spacing_);
    }
    float At(float x, float z) const {
        float gx = std::clamp(x / spacing_, 0.0f, float(n_ - 1)),
              gz = std::clamp(z / spacing_, 0.0f, float(n_ - 1));
        int c = std::min(int(gx), n_ - 2), r = std::min(int(gz), n_ - 2);
        float tx = gx - float(c), tz = gz - float(r);
        auto v = [&](int rr, int cc) { return values_[std::size_t(rr) * std::size_t(n_) + std::size_t(cc)]; };
        float a = v(r, c) + (v(r, c + 1) - v(r, c)) * tx;
        float b = v(r + 1, c) + (v(r + 1, c + 1) - v(r + 1, c)) * tx;
        return a + (b - a) * tz;
    }

  private:
    float spacing_ = 1;
    int n_ = 2;
    std::vector<float> values_;
};

GameObject* Tile(const MapFigures& f, const MapGround& ground, const HeightGrid& grid, int ix, int iz,
                 Transform* parent) {
    const int res = f.heightmap;
    const float step = f.tileSize / float(res - 1);
    const float x0 = float(ix) * f.tileSize, z0 = float(iz) * f.tileSize;

    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(res);
    data->SetSize({f.tileSize, f.height, f.tileSize});
    Array2D<float> heights(res, res);
    for (int r = 0; r < res; ++r)
        for (int c = 0; c < res; ++c)
            heights(r, c) = grid.At(x0 + float(c) * step, z0 + float(r) * step) / f.height;
    data->SetHeights(0, 0, heights);

    // Weights at each cell's centre, with the slope read from the heights just made.
    data->SetAlphamapResolution(f.alphamap);
    data->SetTerrainLayers(Layers(f));
    const int cells = f.alphamap;
    Array3D<float> weights(cells, cells, 4);
    auto sample = [&](int r, int c) {
        return heights(std::clamp(r, 0, res - 1), std::clamp(c, 0, res - 1)) * f.height;
    };
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            float u = (float(c) + 0.5f) / float(cells), v = (float(r) + 0.5f) / float(cells);
            int sc = int(u * float(res - 1) + 0.5f), sr = int(v * float(res - 1) + 0.5f);
            float dx = (sample(sr, sc + 1) - sample(sr, sc - 1)) / (2 * step);
            float dz = (sample(sr + 1, sc) - sample(sr - 1, sc)) / (2 * step);
            float slope = std::atan(std::sqrt(dx * dx + dz * dz)) * Mathf::Rad2Deg;
            auto w = ground.Weights(x0 + u * f.tileSize, z0 + v * f.tileSize, slope);
            for (int l = 0; l < 4; ++l) weights(r, c, l) = w[std::size_t(l)];
        }
    data->SetAlphamaps(0, 0, weights);

    GameObject* g = GameObject::Create("Terrain_" + std::to_string(ix) + "_" + std::to_string(iz));
    g->tag = "Terrain";
    g->transform()->SetParent(parent, false);
    g->transform()->SetLocalPosition({x0, 0, z0});
    g->AddComponent<Terrain>()->SetTerrainData(data);
    g->AddComponent<TerrainCollider>()->SetTerrainData(data);
    return g;
}

// The river is a row of water surfaces along z, each a box around the channel from the bed up to the
// water level with a ripple texture of its own (about half a metre a texel), so the car's ripples
// stay sharp and a surface the car is not in costs nothing once its water has calmed.
void River(const MapFigures& f, const MapGround& ground) {
    const float level = ground.WaterLevel(), depth = f.river->water;
    const float reach = f.river->width / 2 + f.river->bank + 4;
    const float length = 64, texel = 0.5f;
    auto segment = Mesh::Quad();
    GameObject* river = GameObject::Create("River");
    int n = 0;
    for (float z0 = 0; z0 < f.size(); z0 += length, ++n) {
        const float z1 = std::min(z0 + length, f.size());
        float lo = f.size(), hi = 0;
        for (float z = z0; z <= z1; z += 1) {
            lo = std::min(lo, ground.RiverX(z) - reach);
            hi = std::max(hi, ground.RiverX(z) + reach);
        }
        lo = std::max(lo, 0.0f);
        hi = std::min(hi, f.size());
        if (hi <= lo) continue;
        GameObject* water = GameObject::Create("River_" + std::to_string(n));
        water->tag = "Water";
        water->layer = LayerMask::NameToLayer("Water");
        water->transform()->SetParent(river->transform(), false);
        water->transform()->SetPosition({(lo + hi) / 2, level, (z0 + z1) / 2});
        water->transform()->SetLocalScale({hi - lo, 1, z1 - z0});
        // The volume below the surface, down to the river bed.
        auto* volume = water->AddComponent<BoxCollider>();
        volume->SetIsTrigger(true);
        volume->SetCenter({0, -depth / 2, 0});
        volume->SetSize({1, depth, 1});

        GameObject* sheet = GameObject::Create("Surface");
        sheet->layer = water->layer;
        sheet->transform()->SetParent(water->transform(), false);
        sheet->transform()->SetLocalEulerAngles({90, 0, 0});
        sheet->AddComponent<MeshFilter>()->SetSharedMesh(segment);
        // Waves, see-through, the sky in it, and this surface's ripples.
        auto surface = Plain("Water", Color(0.2f, 0.35f, 0.4f, 0.7f), 0.95f);
        surface->shader = "Water";
        surface->SetKind(MaterialKind::Water);
        auto ripples = std::make_shared<UpdatableTexture>(std::clamp(int((hi - lo) / texel), 8, 256),
                                                          std::clamp(int((z1 - z0) / texel), 8, 256));
        ripples->shader = std::make_shared<RippleUpdateShader>();
        surface->SetTexture("_RippleTex", ripples);
        sheet->AddComponent<MeshRenderer>()->SetSharedMaterial(surface);

        auto* sim = water->AddComponent<WaterSimulation_V4>();
        sim->texture = ripples;
        sim->rendermat = surface;
        // Brush sizes in metres over 70: the surface fits them to its own size.
        sim->frontBodyBrushSize = {2.6f / 70, 1.6f / 70};
        sim->frontWheelBrushSize = {1.2f / 70, 1.6f / 70};
        sim->backWheelBrushSize = {1.2f / 70, 1.6f / 70};
    }
}

// Ponds and puddles (on flat ground: the water stands at the lowest point of the bowl's edge): each a
// water surface over its bowl whose ripples the car stamps as it drives in and out, and a trigger round
// the water that marks the car as in it.
void Ponds(const MapFigures& f, const MapGround& ground) {
    if (f.ponds.empty()) return;
    GameObject* parent = GameObject::Create("Ponds");
    auto sheetMesh = Mesh::Quad();
    int n = 0;
    for (const MapFigures::Pond& p : f.ponds) {
        const float level = ground.PondLevel(p);
        const float depth = std::max(level - ground.Height(p.x, p.z), 0.05f);
        GameObject* water = GameObject::Create("Pond_" + std::to_string(n++));
        water->tag = "Water";
        water->layer = LayerMask::NameToLayer("Water");
        water->transform()->SetParent(parent->transform(), false);
        water->transform()->SetPosition({p.x, level, p.z});
        water->transform()->SetLocalScale({2 * p.radius, 1, 2 * p.radius});
        // From the bowl's bottom to a little above the water, so that a body over a puddle is in it.
        constexpr float kAbove = 0.5f;
        auto* volume = water->AddComponent<BoxCollider>();
        volume->SetIsTrigger(true);
        volume->SetCenter({0, (kAbove - depth) / 2, 0});
        volume->SetSize({1, depth + kAbove, 1});
        GameObject* sheet = GameObject::Create("Surface");
        sheet->layer = water->layer;
        sheet->transform()->SetParent(water->transform(), false);
        sheet->transform()->SetLocalEulerAngles({90, 0, 0});
        sheet->AddComponent<MeshFilter>()->SetSharedMesh(sheetMesh);
        auto surface = Plain("Water", Color(0.24f, 0.3f, 0.26f, 0.72f), 0.95f);
        surface->shader = "Water";
        surface->SetKind(MaterialKind::Water);
        const int texels = std::clamp(int(2 * p.radius / 0.25f), 8, 128);
        auto ripples = std::make_shared<UpdatableTexture>(texels, texels);
        ripples->shader = std::make_shared<RippleUpdateShader>();
        surface->SetTexture("_RippleTex", ripples);
        sheet->AddComponent<MeshRenderer>()->SetSharedMaterial(surface);
        auto* puddle = water->AddComponent<WaterSmall>();
        puddle->texture = ripples;
        puddle->brushSize = {std::min(1.0f, 2.4f / (2 * p.radius)), std::min(1.0f, 2.4f / (2 * p.radius))};
    }
}

std::uint32_t Hash(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

float Unit(std::uint32_t h) {
    return float(h & 0xffff) / 65535.0f;
}

void Boulders(const MapFigures& f, const MapGround& ground) {
    // A few rock shapes shared round the fields, greyed by their own vertex colours.
    const MeshPtr shapes[3] = {RockMesh(f.seed), RockMesh(f.seed + 1), RockMesh(f.seed + 2)};
    auto rock = Plain("Rock", Color(1, 1, 1, 1), 0.2f);
    GameObject* parent = GameObject::Create("Boulders");
    int n = 0;
    for (std::size_t d = 0; d < f.rockFields.size(); ++d) {
        const Disc& field = f.rockFields[d];
        for (int i = 0; i < field.boulders; ++i, ++n) {
            std::uint32_t h = Hash(f.seed + std::uint32_t(d) * 31u, std::uint32_t(i));
            float a = Unit(h) * 2 * Mathf::PI, r = std::sqrt(Unit(Hash(h, 1))) * field.radius * 0.8f;
            float x = field.x + std::cos(a) * r, z = field.z + std::sin(a) * r;
            float size = 0.8f + 1.8f * Unit(Hash(h, 2));
            GameObject* b = GameObject::Create("Boulder_" + std::to_string(n));
            b->tag = "Rock";
            b->transform()->SetParent(parent->transform(), false);
            b->transform()->SetPosition({x, ground.Height(x, z) + size * 0.25f, z});
            b->transform()->SetEulerAngles(
                {Unit(Hash(h, 3)) * 20, Unit(Hash(h, 4)) * 360, Unit(Hash(h, 5)) * 20});
            b->transform()->SetLocalScale({size * 1.3f, size * 0.7f, size});
            b->AddComponent<MeshFilter>()->SetSharedMesh(shapes[i % 3]);
            b->AddComponent<MeshRenderer>()->SetSharedMaterial(rock);
            b->AddComponent<BoxCollider>();
        }
    }
    // They never move: one draw for all of them.
    parent->AddComponent<BatchingUtility>();
}

// Walls along the four edges, unseen, from below the lowest ground to well above the highest: whatever
// climbs the rim or jumps it stops at the edge.
void Barrier(const MapFigures& f) {
    constexpr float kThickness = 4, kReach = 60;
    const float size = f.size(), tall = f.height + 2 * kReach, y = f.height / 2;
    GameObject* parent = GameObject::Create("Barrier");
    struct Wall {
        Vector3 centre, extent;
    };
    const Wall walls[] = {
        {{-kThickness / 2, y, size / 2}, {kThickness, tall, size + 2 * kThickness}},
        {{size + kThickness / 2, y, size / 2}, {kThickness, tall, size + 2 * kThickness}},
        {{size / 2, y, -kThickness / 2}, {size + 2 * kThickness, tall, kThickness}},
        {{size / 2, y, size + kThickness / 2}, {size + 2 * kThickness, tall, kThickness}},
    };
    for (const Wall& w : walls) {
        GameObject* g = GameObject::Create("Barrier_Wall");
        // Cameras and wheel probes look through it; only bodies meet it.
        g->layer = LayerMask::NameToLayer("Ignore Raycast");
        g->transform()->SetParent(parent->transform(), false);
        g->transform()->SetPosition(w.centre);
        g->AddComponent<BoxCollider>()->SetSize(w.extent);
    }
}

}  // namespace

BuiltGround BuildGround(const MapFigures& f) {
    MapGround ground(f);
    BuiltGround built;
    HeightGrid grid(f, ground);
    built.terrains = GameObject::Create("Terrains");
    for (int iz = 0; iz < f.tiles; ++iz)
        for (int ix = 0; ix < f.tiles; ++ix, ++built.tiles)
            Tile(f, ground, grid, ix, iz, built.terrains->transform());
    if (f.river) River(f, ground);
    Ponds(f, ground);
    Boulders(f, ground);
    BuildVegetation(f);
    Barrier(f);
    return built;
}

}  // namespace content

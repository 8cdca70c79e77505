#include "content/maps/MapSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Effects.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/vehicle/TyreFriction.h"
#include "game/terrain/BushEffect.h"
#include "game/terrain/DeformDetails.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/MudCollisionDetected.h"
#include "game/terrain/MudParticle.h"
#include "game/terrain/ParticalParent.h"
#include "game/terrain/TerrainDeformer.h"
#include "game/terrain/TerrainDistance.h"

namespace content {

namespace {

using namespace engine;
using nlohmann::json;

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float Num(const json& j, const char* key, float lo, float hi, float fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number() || !std::isfinite(it->get<float>()) || it->get<float>() < lo ||
        it->get<float>() > hi)
        throw FileError(std::string("'") + key + "' must be a number " + std::to_string(lo) + " .. " +
                        std::to_string(hi));
    return it->get<float>();
}

std::vector<float> Numbers(const json& j, std::size_t n, const char* what) {
    if (!j.is_array() || j.size() != n)
        throw FileError(std::string(what) + " must list " + std::to_string(n) + " numbers");
    std::vector<float> out;
    for (const json& v : j) {
        if (!v.is_number() || !std::isfinite(v.get<float>()))
            throw FileError(std::string(what) + " must hold numbers");
        out.push_back(v.get<float>());
    }
    return out;
}

std::vector<std::string> Texts(const json& j, const char* key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it == j.end()) return out;
    if (!it->is_array()) throw FileError(std::string("'") + key + "' must be a list of names");
    for (const json& v : *it) {
        if (!v.is_string()) throw FileError(std::string("'") + key + "' must be a list of names");
        out.push_back(v.get<std::string>());
    }
    return out;
}

// The file, read and checked once; a broken file is reported once and reads as empty.
const json& File() {
    static json file = [] {
        std::ifstream in(SurfacesFile());
        std::stringstream text;
        text << in.rdbuf();
        json j = json::parse(text.str(), nullptr, false);
        if (!in || j.is_discarded() || !j.is_object()) {
            Debug::LogError(SurfacesFile() + ": cannot be read as a JSON object");
            return json::object();
        }
        return j;
    }();
    return file;
}

// --- effects ---

struct EffectRecipe {
    Color color{1, 1, 1, 1};
    float size = 0.4f, lifetime = 1, speed = 1, rate = 20;
};

EffectRecipe ReadEffect(const json& j) {
    EffectRecipe e;
    if (!j.is_object()) throw FileError("an effect must be an object");
    if (j.contains("color")) {
        auto c = Numbers(j["color"], 4, "'color'");
        e.color = Color(c[0], c[1], c[2], c[3]);
    }
    e.size = Num(j, "size", 0, 10, e.size);
    e.lifetime = Num(j, "lifetime", 0.05f, 10, e.lifetime);
    e.speed = Num(j, "speed", 0, 50, e.speed);
    e.rate = Num(j, "rate", 0, 500, e.rate);
    return e;
}

// An effect: its holder with two particle systems, a fine one and a coarse one, in world space.
GameObject* BuildEffect(const std::string& name, const EffectRecipe& e) {
    GameObject* root = GameObject::Create("Effect_" + name);
    root->AddComponent<ParticalParent>();
    auto mat = std::make_shared<Material>("Particles");
    mat->name = name;
    mat->SetColor(e.color);
    for (int i = 0; i < 2; ++i) {
        GameObject* child = GameObject::Create(i == 0 ? "Fine" : "Coarse");
        child->transform()->SetParent(root->transform(), false);
        auto* ps = child->AddComponent<ParticleSystem>();
        ps->main().startSize = i == 0 ? e.size : e.size * 1.8f;
        ps->main().startLifetime = e.lifetime;
        ps->main().startSpeed = e.speed * (i == 0 ? 1 : 0.6f);
        ps->main().startColor = e.color;
        ps->main().worldSpace = true;
        ps->main().maxParticles = 200;
        ps->emission().rateOverTime = i == 0 ? e.rate : e.rate * 0.4f;
        ps->material = mat;
    }
    return root;
}

const Template* EffectTemplate(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Template>> made;
    if (auto it = made.find(name); it != made.end()) return it->second.get();
    const json& effects = File().value("effects", json::object());
    auto it = effects.find(name);
    if (it == effects.end()) throw FileError("no effect named '" + name + "'");
    EffectRecipe recipe = ReadEffect(*it);
    auto t = std::make_unique<Template>(
        Template{"Effects/" + name, [name, recipe] { return BuildEffect(name, recipe); }});
    return made.emplace(name, std::move(t)).first->second.get();
}

const Template* HolderTemplate() {
    static const Template holder{"Effects/WheelEffects", [] { return GameObject::Create("WheelEffects"); }};
    return &holder;
}

// --- sounds ---

AudioClipPtr SoundNamed(const std::string& name) {
    const json& sounds = File().value("sounds", json::object());
    auto it = sounds.find(name);
    if (it == sounds.end() || !it->is_object()) throw FileError("no sound named '" + name + "'");
    SurfaceSoundRecipe r;
    r.cutoff = Num(*it, "cutoff", 20, 11000, r.cutoff);
    r.rumble = Num(*it, "rumble", 0, 500, r.rumble);
    r.tone = Num(*it, "tone", 0, 11000, r.tone);
    r.crackle = Num(*it, "crackle", 0, 1, r.crackle);
    r.gain = Num(*it, "gain", 0, 1, r.gain);
    return MakeSurfaceSound(name, r);
}

// --- surface records ---

GroundDetected::Ground ReadSurface(const json& s, const MapFigures& f) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
        throw FileError("a surface needs a 'name'");
    GroundDetected::Ground g;
    g.name = s["name"].get<std::string>();
    g.tag = Texts(s, "tags");
    for (const std::string& layer : Texts(s, "layers")) {
        auto at = std::find(f.layers.begin(), f.layers.end(), layer);
        if (at != f.layers.end()) g.terrainIndex.push_back(int(at - f.layers.begin()));
    }
    if (s.contains("skidColor")) {
        auto c = Numbers(s["skidColor"], 4, "'skidColor'");
        g.SkidMarksColor = Color32(
            std::uint8_t(std::clamp(c[0], 0.0f, 255.0f)), std::uint8_t(std::clamp(c[1], 0.0f, 255.0f)),
            std::uint8_t(std::clamp(c[2], 0.0f, 255.0f)), std::uint8_t(std::clamp(c[3], 0.0f, 255.0f)));
    }
    auto skids = std::make_shared<Material>("SkidMarks");
    skids->name = "SkidMarks_" + g.name;
    skids->SetColor(Color(g.SkidMarksColor));
    g.SkidMarksNormal = skids;
    if (auto d = s.find("dust"); d != s.end()) {
        g.dustPaticleTemplate = EffectTemplate(d->value("effect", ""));
        g.dustParticalIntensity = Num(*d, "intensity", 0, 10, 1);
    }
    if (auto k = s.find("spin"); k != s.end()) {
        const Template* t = EffectTemplate(k->value("effect", ""));
        (k->value("attached", false) ? g.skidPaticleTemplateLocal : g.skidPaticleTemplate) = t;
        g.skidMinPaticle = Num(*k, "min", 0, 10, 0);
        g.skidMaxPaticle = Num(*k, "max", 0, 10, 1);
    }
    if (auto r = s.find("rolling"); r != s.end()) {
        g.dustSound = SoundNamed(r->value("sound", ""));
        g.dustSoundIntensity = Num(*r, "intensity", 0, 10, 1);
    }
    if (auto r = s.find("spinning"); r != s.end()) {
        g.skidSound = SoundNamed(r->value("sound", ""));
        g.skidSoundIntensity = Num(*r, "intensity", 0, 10, 1);
    }
    const json& grip = s.value("grip", json::object());
    std::string preset = grip.value("preset", "Generic");
    if (!ParsePreset(preset.c_str(), g.floorFriction)) throw FileError("no friction preset '" + preset + "'");
    g.fSlip = Num(grip, "fSlip", 0.05f, 10, 1);
    g.fForce = Num(grip, "fForce", 0, 10, 1);
    g.sSlip = Num(grip, "sSlip", 0.05f, 10, 1);
    g.sForce = Num(grip, "sForce", 0, 10, 1);
    g.dirtIntensity = Num(s, "dirt", 0, 10, 0);
    g.dirty = s.value("dirty", false);
    g.water = s.value("water", false);
    g.drag = Num(s, "drag", 0, 10, 0.05f);
    return g;
}

// --- draped sheets ---

// The ground height (as the colliders have it) at a map point, from the tile under it.
float GroundHeight(const MapFigures& f, const BuiltGround& built, float x, float z) {
    int ix = std::clamp(int(std::floor(x / f.tileSize)), 0, f.tiles - 1);
    int iz = std::clamp(int(std::floor(z / f.tileSize)), 0, f.tiles - 1);
    Transform* tiles = built.terrains->transform();
    std::size_t index = std::size_t(iz * f.tiles + ix);
    if (index >= tiles->childCount()) return 0;
    Transform* tile = tiles->GetChild(index);
    auto* terrain = tile->gameObject()->GetComponent<Terrain>();
    return terrain ? tile->position().y + terrain->SampleHeight({x, 0, z}) : 0;
}

// A sheet lying on the ground (a little above it) over width x length around (cx, cz), with texture
// coordinates 0..1 across it.
MeshPtr DrapedSheet(const MapFigures& f, const BuiltGround& built, float cx, float cz, float width,
                    float length, float lift) {
    const float spacing = 0.5f;
    const int nx = std::max(2, int(std::ceil(width / spacing)) + 1),
              nz = std::max(2, int(std::ceil(length / spacing)) + 1);
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    for (int r = 0; r < nz; ++r)
        for (int c = 0; c < nx; ++c) {
            float u = float(c) / float(nx - 1), w = float(r) / float(nz - 1);
            float x = cx + (u - 0.5f) * width, z = cz + (w - 0.5f) * length;
            v.emplace_back(x, GroundHeight(f, built, x, z) + lift, z);
            uv.emplace_back(u, w);
        }
    for (int r = 0; r + 1 < nz; ++r)
        for (int c = 0; c + 1 < nx; ++c) {
            int a = r * nx + c, b = a + 1, d = a + nx, e = d + 1;
            tri.insert(tri.end(), {a, d, e, a, e, b});  // clockwise seen from above
        }
    auto m = std::make_shared<Mesh>();
    m->SetVertices(std::move(v));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(tri));
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

GameObject* Sheet(const std::string& name, const std::string& tag, const MeshPtr& mesh, const Color& color) {
    GameObject* g = GameObject::Create(name);
    g->tag = tag;
    g->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto mat = std::make_shared<Material>("Standard");
    mat->name = name;
    mat->SetColor(color);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    g->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    return g;
}

Color PatchColor(const std::string& tag) {
    if (tag == "Tarmac") return Color(0.16f, 0.16f, 0.17f, 1);
    if (tag == "Sand") return Color(0.78f, 0.68f, 0.48f, 1);
    return Color(0.5f, 0.5f, 0.5f, 1);
}

void Patches(const MapFigures& f, const BuiltGround& built) {
    const json& all = File().value("patches", json::object());
    auto it = all.find(f.name);
    if (it == all.end()) return;
    if (!it->is_array()) throw FileError("the patches of " + f.name + " must be a list");
    for (const json& p : *it) {
        if (!p.is_array() || p.size() != 5 || !p[0].is_string())
            throw FileError("a patch of " + f.name + " must be [tag, x, z, width, length]");
        std::vector<float> n;
        for (std::size_t i = 1; i < 5; ++i) {
            if (!p[i].is_number())
                throw FileError("a patch of " + f.name + " must be [tag, x, z, width, length]");
            n.push_back(p[i].get<float>());
        }
        std::string tag = p[0].get<std::string>();
        Sheet(tag + "Patch", tag, DrapedSheet(f, built, n[0], n[1], n[2], n[3], 0.05f), PatchColor(tag));
    }
}

// --- the deformable map ---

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

void Digging(const MapFigures& f, const BuiltGround& built) {
    const json& deform = File().value("deform", json::object());
    auto* details = GameObject::Create("DeformDetails")->AddComponent<DeformDetails>();
    for (std::size_t i = 0; i < f.layers.size(); ++i) {
        auto it = deform.find(f.layers[i]);
        if (it == deform.end()) continue;
        DeformInfo info;
        info.GroundLayer = int(i);
        info.DeformStep = Num(*it, "step", 0, 1, 0) / f.height;
        info.DeformLimit = Num(*it, "limit", 0, 5, 0) / f.height;
        details->GroundList.push_back(info);
    }
    if (details->GroundList.empty()) throw FileError("no digging figures for the layers of " + f.name);
    Transform* tiles = built.terrains->transform();
    for (std::size_t i = 0; i < tiles->childCount(); ++i)
        tiles->GetChild(i)->gameObject()->AddComponent<TerrainDeformer>();

    const json& extra = File().value("deformMap", json::object());
    auto* distance = built.terrains->AddComponent<TerrainDistance>();
    distance->dinstanceLimit = Num(extra, "tileDistance", 10, 10000, 110);
    distance->center = f.tileSize / 2;

    // Mud meshes that keep the tyres' prints.
    const int texels = int(Num(extra, "trackTexture", 16, 1024, 128));
    int n = 0;
    for (const json& m : extra.value("mudMeshes", json::array())) {
        auto p = Numbers(m, 3, "a mud mesh");
        GameObject* g =
            Sheet("MudMesh_" + std::to_string(n++), "Mud",
                  DrapedSheet(f, built, p[0], p[1], p[2], p[2], 0.04f), Color(0.3f, 0.21f, 0.12f, 1));
        auto track = std::make_shared<UpdatableTexture>(texels, texels);
        track->name = g->name + "_Tracks";
        track->shader = std::make_shared<TrackUpdateShader>();
        track->Initialize();
        g->GetComponent<MeshRenderer>()->sharedMaterial()->SetTexture("_TrackTex", track);
        auto* prints = g->AddComponent<MudCollisionDetected>();
        prints->texture = track;
        prints->brushSize = 0.28f / p[2];
    }

    // Clumps lying on the mud fields.
    auto cube = Mesh::Cube();
    auto clumpMat = std::make_shared<Material>("Standard");
    clumpMat->name = "MudClump";
    clumpMat->SetColor(Color(0.27f, 0.18f, 0.1f, 1));
    const int clumps = f.mudFields.empty() ? 0 : int(Num(extra, "clumps", 0, 1000, 0));
    GameObject* clumpParent = GameObject::Create("MudClumps");
    for (int i = 0; i < clumps; ++i) {
        const Disc& field = f.mudFields[std::size_t(i) % f.mudFields.size()];
        std::uint32_t h = Hash(f.seed * 17u + 5u, std::uint32_t(i));
        float a = Unit(h) * 2 * Mathf::PI, r = std::sqrt(Unit(Hash(h, 1))) * field.radius * 0.8f;
        float x = field.x + std::cos(a) * r, z = field.z + std::sin(a) * r;
        GameObject* c = GameObject::Create("MudClump_" + std::to_string(i));
        c->tag = "MudParticle";
        c->transform()->SetParent(clumpParent->transform(), false);
        c->transform()->SetPosition({x, GroundHeight(f, built, x, z) + 0.03f, z});
        c->transform()->SetEulerAngles({0, Unit(Hash(h, 2)) * 360, 0});
        c->transform()->SetLocalScale({0.3f, 0.09f, 0.26f});
        c->AddComponent<MeshFilter>()->SetSharedMesh(cube);
        c->AddComponent<MeshRenderer>()->SetSharedMaterial(clumpMat);
        auto* collider = c->AddComponent<MeshCollider>();
        collider->SetSharedMesh(cube);
        c->AddComponent<MudParticle>()->meshCollider = collider;
    }

    // Bushes that burst into leaves.
    auto leafMat = std::make_shared<Material>("Particles");
    leafMat->name = "Leaves";
    leafMat->SetColor(Color(0.22f, 0.4f, 0.12f, 1));
    auto bushMat = std::make_shared<Material>("Standard");
    bushMat->name = "Bush";
    bushMat->SetColor(Color(0.18f, 0.34f, 0.1f, 1));
    n = 0;
    for (const json& b : extra.value("bushes", json::array())) {
        auto p = Numbers(b, 2, "a bush");
        GameObject* g = GameObject::Create("Bush_" + std::to_string(n++));
        g->transform()->SetPosition({p[0], GroundHeight(f, built, p[0], p[1]), p[1]});
        GameObject* body = GameObject::Create("Leaves");
        body->transform()->SetParent(g->transform(), false);
        body->transform()->SetLocalPosition({0, 0.5f, 0});
        body->transform()->SetLocalScale({1.4f, 1.0f, 1.4f});
        body->AddComponent<MeshFilter>()->SetSharedMesh(cube);
        body->AddComponent<MeshRenderer>()->SetSharedMaterial(bushMat);
        auto* trigger = g->AddComponent<BoxCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetCenter({0, 0.7f, 0});
        trigger->SetSize({1.6f, 1.4f, 1.6f});
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->main().startSize = 0;
        ps->main().startLifetime = 1.2f;
        ps->main().startSpeed = 2;
        ps->main().startColor = Color(0.25f, 0.45f, 0.12f, 1);
        ps->main().worldSpace = true;
        ps->main().maxParticles = 120;
        ps->emission().rateOverTime = 40;
        ps->material = leafMat;
        g->AddComponent<BushEffect>()->startSize = 0.22f;
    }
}

}  // namespace

std::string SurfacesFile() {
    return ContentDir() + "/maps/surfaces.json";
}

AudioClipPtr MakeSurfaceSound(const std::string& name, const SurfaceSoundRecipe& r) {
    static std::map<std::string, AudioClipPtr> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    constexpr int kRate = 22050, kLength = kRate, kBlend = 2048;
    std::vector<float> raw(std::size_t(kLength + kBlend));
    std::uint32_t seed = 0x12345u;
    for (char ch : name) seed = seed * 31u + std::uint32_t(ch);
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 23) - 1;
    };
    const float a = 1 - std::exp(-2 * Mathf::PI * r.cutoff / kRate);
    float low = 0, click = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const float t = float(i) / kRate;
        low += a * (noise() - low);
        float s = low;
        if (r.rumble > 0) s *= 0.6f + 0.4f * std::sin(2 * Mathf::PI * r.rumble * t);
        if (r.tone > 0)
            s += 0.35f * std::sin(2 * Mathf::PI * r.tone * t + 3 * std::sin(2 * Mathf::PI * 7 * t));
        if (r.crackle > 0 && (noise() * 0.5f + 0.5f) < r.crackle) click = noise();
        s += click;
        click *= 0.85f;
        raw[i] = s;
    }
    // The tail blended into the head, so the loop has no seam.
    std::vector<float> clip(raw.begin(), raw.begin() + kLength);
    for (int i = 0; i < kBlend; ++i) {
        float w = float(i) / kBlend;
        clip[std::size_t(i)] = raw[std::size_t(i)] * w + raw[std::size_t(kLength + i)] * (1 - w);
    }
    float peak = 1e-6f;
    for (float s : clip) peak = std::max(peak, std::fabs(s));
    for (float& s : clip) s *= r.gain / peak;
    auto audio = AudioClip::Create(name, std::move(clip), kRate, 1);
    return made.emplace(name, audio).first->second;
}

SurfaceFileCheck CheckSurfaceFile(const std::string& text, const std::string& source) {
    SurfaceFileCheck check;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        check.errors.push_back(source + ": not a JSON object");
        return check;
    }
    json surfaces = j.value("surfaces", json::array());
    if (!surfaces.is_array() || surfaces.empty()) {
        check.errors.push_back(source + ": 'surfaces' must list the surfaces");
        surfaces = json::array();
    }
    const json effects = j.value("effects", json::object());
    const json sounds = j.value("sounds", json::object());
    for (const json& s : surfaces) {
        std::string name = s.is_object() ? s.value("name", "") : "";
        if (name.empty()) {
            check.errors.push_back(source + ": a surface needs a 'name'");
            continue;
        }
        ++check.surfaces;
        for (const char* kind : {"dust", "spin"})
            if (s.contains(kind) && !effects.contains((s[kind]).value("effect", "")))
                check.errors.push_back(source + ", " + name + ": no effect named '" +
                                       s[kind].value("effect", "") + "'");
        for (const char* kind : {"rolling", "spinning"})
            if (s.contains(kind) && !sounds.contains((s[kind]).value("sound", "")))
                check.errors.push_back(source + ", " + name + ": no sound named '" +
                                       s[kind].value("sound", "") + "'");
        if (s.contains("grip")) {
            FrictionPreset p;
            std::string preset = s["grip"].value("preset", "Generic");
            if (!ParsePreset(preset.c_str(), p))
                check.errors.push_back(source + ", " + name + ": no friction preset '" + preset + "'");
        }
    }
    const json deform = j.value("deform", json::object());
    for (const auto& [layer, d] : deform.items()) {
        float limit = d.is_object() && d.value("limit", 0.0f) > 0 ? d.value("limit", 0.0f) : 0;
        check.deepestRutMetres = std::max(check.deepestRutMetres, limit);
    }
    return check;
}

void FitMapGround(const MapFigures& f, const BuiltGround& built) {
    try {
        Patches(f, built);

        GameObject* g = GameObject::Create("GroundDetected");
        auto* ground = g->AddComponent<GroundDetected>();
        const json& file = File();
        ground->skidTollerance = Num(file, "skidTolerance", 0, 10, 0.4f);
        ground->InstanceMaterial = false;
        ground->dirtActive = true;
        const json& colours = file.value("dirtColors", json::object());
        const json& colour = colours.contains(f.name) ? colours[f.name] : colours.value("default", json());
        if (!colour.is_null()) {
            auto c = Numbers(colour, 4, "a dirt colour");
            ground->MapDirtColor = Color(c[0], c[1], c[2], c[3]);
        }
        auto groups = GameMixer()->FindMatchingGroups("Surface");
        if (!groups.empty()) ground->SurfaceMixerGroup = groups.front();
        ground->ParticleTemplate = HolderTemplate();
        ground->terrainSize = f.alphamap;
        for (const json& s : file.value("surfaces", json::array())) {
            try {
                ground->grounds.push_back(ReadSurface(s, f));
            } catch (const std::exception& e) {
                Debug::LogError(SurfacesFile() + ", " + (s.is_object() ? s.value("name", "?") : "?") + ": " +
                                e.what());
            }
        }
        if (f.gameType == Vardo::GAME_TYPE::DEFORM_MAP) Digging(f, built);
    } catch (const std::exception& e) {
        Debug::LogError(SurfacesFile() + ", " + f.name + ": " + e.what());
    }
}

}  // namespace content

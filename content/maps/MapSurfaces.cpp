/*
 * Turns the surface figures into what a map's ground needs: grip, skid marks, particle effects and
 * generated sounds for each surface, patches laid over the terrain, and on deformable maps the
 * digging, mud, clumps and bushes. FitMapGround drives it after the terrain is built, since the
 * sheets and props take their heights from the built tiles. Effects and sounds are cached by name
 * for the whole run, so surfaces and maps share them. Readers throw on a bad figure, and the
 * collectors around them decide how much is skipped. CheckSurfaceFile tests a text without
 * touching a scene.
 */
#include "content/maps/MapSurfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "content/Content.h"
#include "engine/core/DataFile.h"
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
using engine::DataFile;
using engine::DataValue;

// The file, read once; a broken file is reported once and gives no surfaces.
const std::optional<DataFile>& File() {
    static const std::optional<DataFile> file = []() -> std::optional<DataFile> {
        try {
            return DataFile::Read(SurfacesFile());
        } catch (const engine::DataError& e) {
            Debug::LogError(e.what());
            return std::nullopt;
        }
    }();
    return file;
}

// A named entry of one of the file's tables ("effects", "sounds"), named by the value `name`.
DataValue Entry(const DataValue& root, const char* table, const DataValue& name, const char* what) {
    // The name comes in as a DataValue and not as a string, so that an unknown one is reported at
    // the place that uses it. A file without the table gives the same error.
    const std::string n = name.AsText();
    auto entries = root.Find(table);
    auto entry = entries ? entries->Find(n) : std::nullopt;
    if (!entry) name.Expected(std::string("the name of one of the ") + what);
    if (!entry->IsObject()) entry->Expected("an object");
    return *entry;
}

// --- effects ---

struct EffectRecipe {
    Color color;
    float size = 0, lifetime = 0, speed = 0, rate = 0;
    float gravity = 0;  // share of gravity: thrown clods and drops fall, dust floats
    bool upward = false;
};

EffectRecipe ReadEffect(const DataValue& j) {
    EffectRecipe e;
    e.color = j.Get("color").AsRgba();
    // The lower and upper limits follow the key; a further argument is the default that makes a
    // figure optional. Lifetime starts at 0.05, so it cannot be zero.
    e.size = j.Number("size", 0, 10);
    e.lifetime = j.Number("lifetime", 0.05f, 10);
    e.speed = j.Number("speed", 0, 50);
    e.rate = j.Number("rate", 0, 500);
    // Dust and smoke float unless the file says they fall.
    e.gravity = j.Number("gravity", 0, 5, 0);
    e.upward = j.Flag("upward", false);
    return e;
}

// An effect: its holder with two particle systems, a fine one and a coarse one, in world space.
GameObject* BuildEffect(const std::string& name, const EffectRecipe& e) {
    GameObject* root = GameObject::Create("Effect_" + name);
    root->AddComponent<ParticalParent>();
    auto mat = std::make_shared<Material>("Particles", MaterialKind::Particle);
    mat->name = name;
    mat->SetColor(e.color);
    // The coarse system has larger, slower and fewer particles: size 0.5, speed 2 and rate 50
    // become 0.9, 1.2 and 20. Both share one material, and each has its own cap of 200 particles.
    for (int i = 0; i < 2; ++i) {
        GameObject* child = GameObject::Create(i == 0 ? "Fine" : "Coarse");
        child->transform()->SetParent(root->transform(), false);
        auto* ps = child->AddComponent<ParticleSystem>();
        ps->main().startSize = i == 0 ? e.size : e.size * 1.8f;
        ps->main().startLifetime = e.lifetime;
        ps->main().startSpeed = e.speed * (i == 0 ? 1 : 0.6f);
        ps->main().startColor = e.color;
        ps->main().worldSpace = true;
        ps->main().gravityModifier = e.gravity;
        ps->main().upward = e.upward;
        ps->main().maxParticles = 200;
        ps->emission().rateOverTime = i == 0 ? e.rate : e.rate * 0.4f;
        ps->material = mat;
    }
    return root;
}

// Gives one template per effect name, made on first use. The static map owns it, so the pointer
// stays valid after the surface records that hold it are gone. A recipe that fails to read throws
// before anything is stored, so the next surface naming it reports it too.
const Template* EffectTemplate(const DataValue& root, const DataValue& name) {
    static std::map<std::string, std::unique_ptr<Template>> made;
    const DataValue entry = Entry(root, "effects", name, "effects");
    const std::string n = name.AsText();
    if (auto it = made.find(n); it != made.end()) return it->second.get();
    EffectRecipe recipe = ReadEffect(entry);
    auto t =
        std::make_unique<Template>(Template{"Effects/" + n, [n, recipe] { return BuildEffect(n, recipe); }});
    return made.emplace(n, std::move(t)).first->second.get();
}

const Template* HolderTemplate() {
    static const Template holder{"Effects/WheelEffects", [] { return GameObject::Create("WheelEffects"); }};
    return &holder;
}

// --- sounds ---

SurfaceSoundRecipe ReadSound(const DataValue& j) {
    SurfaceSoundRecipe r;
    // The upper limit of 11000 stays below half the sample rate of 22050 used in MakeSurfaceSound,
    // the highest frequency such a clip can hold. The tone has the same limit for the same reason.
    r.cutoff = j.Number("cutoff", 20, 11000);
    // Rumble, tone and crackle are extras: absent, the sound has none.
    r.rumble = j.Number("rumble", 0, 500, 0);
    r.tone = j.Number("tone", 0, 11000, 0);
    r.crackle = j.Number("crackle", 0, 1, 0);
    r.gain = j.Number("gain", 0, 1);
    return r;
}

AudioClipPtr SoundNamed(const DataValue& root, const DataValue& name) {
    // The figures are read and range-checked on each call, though MakeSurfaceSound returns the
    // clip it already has for a known name.
    return MakeSurfaceSound(name.AsText(), ReadSound(Entry(root, "sounds", name, "sounds")));
}

// --- surface records ---

GroundDetected::Ground ReadSurface(const DataValue& root, const DataValue& s, const MapFigures& f) {
    GroundDetected::Ground g;
    g.name = s.Text("name");
    g.tag = s.Texts("tags");
    for (const std::string& layer : s.Texts("layers")) {
        // Turns layer names into their positions in this map's layer list: with layers A, B and C,
        // a surface naming C gets 2. A layer the map lacks is skipped, so one record can serve
        // maps with different layers.
        auto at = std::find(f.layers.begin(), f.layers.end(), layer);
        if (at != f.layers.end()) g.terrainIndex.push_back(int(at - f.layers.begin()));
    }
    g.SkidMarksColor = s.Get("skidColor").AsColor32();
    // Each surface has its own track material, since the colour is set on the material itself.
    auto skids = std::make_shared<Material>("SkidMarks", MaterialKind::Track);
    skids->name = "SkidMarks_" + g.name;
    skids->SetColor(Color(g.SkidMarksColor));
    g.SkidMarksNormal = skids;
    // Each effect and sound is optional: a surface without one makes none.
    if (auto d = s.Find("dust")) {
        g.dustPaticleTemplate = EffectTemplate(root, d->Get("effect"));
        g.dustParticalIntensity = d->Number("intensity", 0, 10);
    }
    if (auto k = s.Find("spin")) {
        // An attached effect goes into the local template, another into the plain one; the field
        // not chosen keeps its initial value.
        const Template* t = EffectTemplate(root, k->Get("effect"));
        (k->Flag("attached", false) ? g.skidPaticleTemplateLocal : g.skidPaticleTemplate) = t;
        g.skidMinPaticle = k->Number("min", 0, 10);
        g.skidMaxPaticle = k->Number("max", 0, 10);
    }
    if (auto r = s.Find("rolling")) {
        g.dustSound = SoundNamed(root, r->Get("sound"));
        g.dustSoundIntensity = r->Number("intensity", 0, 10);
    }
    if (auto r = s.Find("spinning")) {
        g.skidSound = SoundNamed(root, r->Get("sound"));
        g.skidSoundIntensity = r->Number("intensity", 0, 10);
    }
    const DataValue grip = s.Object("grip");
    const DataValue preset = grip.Get("preset");
    // ParsePreset writes the result straight into the record and returns false for a word it does
    // not know.
    if (!ParsePreset(preset.AsText().c_str(), g.floorFriction)) preset.Expected("a friction preset");
    g.fSlip = grip.Number("fSlip", 0.05f, 10);
    g.fForce = grip.Number("fForce", 0, 10);
    g.sSlip = grip.Number("sSlip", 0.05f, 10);
    g.sForce = grip.Number("sForce", 0, 10);
    g.dirtIntensity = s.Number("dirt", 0, 10);
    g.dirty = s.Flag("dirty", false);
    g.water = s.Flag("water", false);
    g.drag = s.Number("drag", 0, 10);
    return g;
}

// --- draped sheets ---

// The ground height (as the colliders have it) at a map point, from the tile under it.
float GroundHeight(const MapFigures& f, const BuiltGround& built, float x, float z) {
    // The clamp keeps a point on the far edge on the last tile: with 4 tiles of 100, x 400 gives 4
    // and becomes 3.
    int ix = std::clamp(int(std::floor(x / f.tileSize)), 0, f.tiles - 1);
    int iz = std::clamp(int(std::floor(z / f.tileSize)), 0, f.tiles - 1);
    Transform* tiles = built.terrains->transform();
    // Relies on the tiles being the first children of the terrain root, row by row along z: with 4
    // tiles a side of 100, x 250 and z 130 give 1 * 4 + 2 = 6. Other children put before them
    // would shift the heights.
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
    // Rounds up so that vertices stand at most 0.5 apart: a width of 3.2 gives 8 columns about
    // 0.46 apart. At least 2 are needed, because nx - 1 and nz - 1 are divisors below.
    const int nx = std::max(2, int(std::ceil(width / spacing)) + 1),
              nz = std::max(2, int(std::ceil(length / spacing)) + 1);
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> tri;
    for (int r = 0; r < nz; ++r)
        for (int c = 0; c < nx; ++c) {
            float u = float(c) / float(nx - 1), w = float(r) / float(nz - 1);
            float x = cx + (u - 0.5f) * width, z = cz + (w - 0.5f) * length;
            // The vertices are in map coordinates, which is why Sheet gives its object no
            // position. Moving the object would lift the sheet off the ground it was sampled from.
            v.emplace_back(x, GroundHeight(f, built, x, z) + lift, z);
            uv.emplace_back(u, w);
        }
    for (int r = 0; r + 1 < nz; ++r)
        for (int c = 0; c + 1 < nx; ++c) {
            // The corners of one cell: b is the next along x, d the next along z, e the one
            // opposite. With 7 columns, row 1 and column 2 give 9, 10, 16 and 17.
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
    // A material per sheet, not a shared one: Digging sets a track texture on it that belongs to a
    // single mud mesh.
    auto mat = std::make_shared<Material>("Standard");
    mat->name = name;
    mat->SetColor(color);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    // The collider uses the drawn mesh, so wheels meet the sheet where it is seen.
    g->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
    return g;
}

// A tag without a colour of its own gets a neutral grey.
Color PatchColor(const std::string& tag) {
    if (tag == "Tarmac") return Color(0.16f, 0.16f, 0.17f, 1);
    if (tag == "Sand") return Color(0.78f, 0.68f, 0.48f, 1);
    return Color(0.5f, 0.5f, 0.5f, 1);
}

void Patches(const DataValue& root, const MapFigures& f, const BuiltGround& built) {
    auto all = root.Find("patches");
    auto mine = all ? all->Find(f.name) : std::nullopt;
    if (!mine) return;
    for (const DataValue& p : mine->Items()) {
        // The list test comes first, so the items are counted only on a list.
        if (!p.IsList() || p.Items().size() != 5) p.Expected("[tag, x, z, width, length]");
        auto item = p.Items();
        const std::string tag = item[0].AsText();
        // x and z are the centre of the patch, so it may reach past the map's edge; GroundHeight
        // then asks the nearest edge tile.
        const float x = item[1].AsNumber(0, f.size()), z = item[2].AsNumber(0, f.size());
        const float w = item[3].AsNumber(0.1f, f.size()), l = item[4].AsNumber(0.1f, f.size());
        // The lift of 0.05 is slightly more than the 0.04 of the mud meshes, so a patch lies above
        // a mud mesh where both cover the same ground.
        Sheet(tag + "Patch", tag, DrapedSheet(f, built, x, z, w, l, 0.05f), PatchColor(tag));
    }
}

// --- the deformable map ---

std::uint32_t Hash(std::uint32_t a, std::uint32_t b) {
    // Unsigned arithmetic wraps by definition, so the same inputs give the same result on each
    // load and platform.
    std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}
float Unit(std::uint32_t h) {
    // Uses the low 16 bits and includes both ends: 0 gives 0 and 0xffff gives 1.
    return float(h & 0xffff) / 65535.0f;
}

// Adds what only a deformable map has. The digging figures come first, and a map whose layers have
// none fails there, before deformers, mud meshes, clumps or bushes are made.
void Digging(const DataValue& root, const MapFigures& f, const BuiltGround& built) {
    const DataValue deform = root.Object("deform");
    auto* details = GameObject::Create("DeformDetails")->AddComponent<DeformDetails>();
    for (std::size_t i = 0; i < f.layers.size(); ++i) {
        auto layer = deform.Find(f.layers[i]);
        if (!layer) continue;
        DeformInfo info;
        info.GroundLayer = int(i);
        // Step and limit become shares of the terrain's full height: a limit of 0.3 on a terrain
        // 60 high is stored as 0.005. The layer is stored by its index in the map's list.
        info.DeformStep = layer->Number("step", 0, 1) / f.height;
        info.DeformLimit = layer->Number("limit", 0, 5) / f.height;
        details->GroundList.push_back(info);
    }
    if (details->GroundList.empty()) deform.Fail("no digging figures for the layers of " + f.name);
    Transform* tiles = built.terrains->transform();
    for (std::size_t i = 0; i < tiles->childCount(); ++i)
        tiles->GetChild(i)->gameObject()->AddComponent<TerrainDeformer>();

    const DataValue extra = root.Object("deformMap");
    auto* distance = built.terrains->AddComponent<TerrainDistance>();
    distance->dinstanceLimit = extra.Number("tileDistance", 10, 10000);
    distance->center = f.tileSize / 2;

    // Mud meshes that keep the tyres' prints; a map named in the figures has its own.
    const int texels = extra.Integer("trackTexture", 16, 1024);
    // A map's own section replaces the common one for mud meshes, clumps and bushes and is not
    // merged with it: without a bushes list of its own the map gets none. The tile distance and
    // the texture size still come from the common section.
    const DataValue own = extra.Find(f.name).value_or(extra);
    int n = 0;
    auto mudMeshes = own.Find("mudMeshes");
    for (const DataValue& m : mudMeshes ? mudMeshes->Items() : std::vector<DataValue>{}) {
        // Three numbers: the centre x and z, and the side of a square sheet.
        auto p = m.AsNumbers(3, 0, f.size());
        GameObject* g =
            Sheet("MudMesh_" + std::to_string(n++), "Mud",
                  DrapedSheet(f, built, p[0], p[1], p[2], p[2], 0.04f), Color(0.3f, 0.21f, 0.12f, 1));
        // Each mesh has its own texture, so prints in one do not show up in another.
        auto track = std::make_shared<UpdatableTexture>(texels, texels);
        track->name = g->name + "_Tracks";
        track->shader = std::make_shared<TrackUpdateShader>();
        track->Initialize();
        g->GetComponent<MeshRenderer>()->sharedMaterial()->SetTexture("_TrackTex", track);
        auto* prints = g->AddComponent<MudCollisionDetected>();
        prints->texture = track;
        // The sheet's texture coordinates run from 0 to 1, so the brush width is divided by the
        // side: 0.28 on a sheet 4 wide is 0.07 of the texture. The print keeps its width on the
        // ground whatever the sheet's size.
        prints->brushSize = 0.28f / p[2];
    }

    // Clumps lying on the mud fields.
    auto cube = Mesh::Cube();
    auto clumpMat = std::make_shared<Material>("Standard");
    clumpMat->name = "MudClump";
    clumpMat->SetColor(Color(0.27f, 0.18f, 0.1f, 1));
    const int clumps = own.Integer("clumps", 0, 1000);
    GameObject* clumpParent = GameObject::Create("MudClumps");
    // The emptiness test also guards the modulo below against zero. Clumps are dealt out in turn:
    // with 3 fields, clump 7 goes to field 1.
    for (int i = 0; !f.mudFields.empty() && i < clumps; ++i) {
        const Disc& field = f.mudFields[std::size_t(i) % f.mudFields.size()];
        // Seeded from the map and the clump's number, so a map has its clumps in the same places
        // on each load.
        std::uint32_t h = Hash(f.seed * 17u + 5u, std::uint32_t(i));
        // The square root spreads the clumps evenly over the disc; without it they would crowd at
        // the centre. With radius 10, a draw of 0.25 gives 0.5 * 10 * 0.8 = 4. The factor 0.8
        // keeps them off the rim.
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
    auto leafMat = std::make_shared<Material>("Particles", MaterialKind::Particle);
    leafMat->name = "Leaves";
    leafMat->SetColor(Color(0.22f, 0.4f, 0.12f, 1));
    auto bushMat = std::make_shared<Material>("Standard");
    bushMat->name = "Bush";
    bushMat->SetColor(Color(0.18f, 0.34f, 0.1f, 1));
    // The counter served the mud meshes before; reset, so that the bush names start at 0.
    n = 0;
    auto bushes = own.Find("bushes");
    for (const DataValue& b : bushes ? bushes->Items() : std::vector<DataValue>{}) {
        auto p = b.AsNumbers(2, 0, f.size());
        GameObject* g = GameObject::Create("Bush_" + std::to_string(n++));
        g->transform()->SetPosition({p[0], GroundHeight(f, built, p[0], p[1]), p[1]});
        GameObject* body = GameObject::Create("Leaves");
        body->transform()->SetParent(g->transform(), false);
        body->transform()->SetLocalPosition({0, 0.5f, 0});
        body->transform()->SetLocalScale({1.4f, 1.0f, 1.4f});
        body->AddComponent<MeshFilter>()->SetSharedMesh(cube);
        body->AddComponent<MeshRenderer>()->SetSharedMaterial(bushMat);
        // The trigger lets vehicles through. It stands from y 0 to 1.4 and is 0.2 wider than the
        // drawn body.
        auto* trigger = g->AddComponent<BoxCollider>();
        trigger->SetIsTrigger(true);
        trigger->SetCenter({0, 0.7f, 0});
        trigger->SetSize({1.6f, 1.4f, 1.6f});
        auto* ps = g->AddComponent<ParticleSystem>();
        // Size 0 keeps the leaves invisible though the system emits; the real size, 0.22, is
        // handed to BushEffect below. At 40 a second for 1.2 seconds about 48 are alive, well
        // under the cap of 120.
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

// Makes a one-second mono loop from filtered noise, adds the optional parts of the recipe and
// scales it to the wanted gain. The name alone is the key: a second call with another recipe
// returns the first clip.
AudioClipPtr MakeSurfaceSound(const std::string& name, const SurfaceSoundRecipe& r) {
    static std::map<std::string, AudioClipPtr> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    constexpr int kRate = 22050, kLength = kRate, kBlend = 2048;
    // The extra 2048 samples, about 93 ms, are there only to be blended into the start of the
    // loop.
    std::vector<float> raw(std::size_t(kLength + kBlend));
    std::uint32_t seed = 0x12345u;
    // Seeding from the name gives a sound the same noise in each run, and sounds with different
    // names different noise.
    for (char ch : name) seed = seed * 31u + std::uint32_t(ch);
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 give 0 to just under 2; less 1, the noise runs from -1
        // to just under 1.
        return float(seed >> 8) / float(1 << 23) - 1;
    };
    // The share of the new sample that a one-pole low-pass takes in at each step: a cutoff of 1000
    // gives about 0.25, one of 11000 about 0.96, which lets nearly all the noise through.
    const float a = 1 - std::exp(-2 * Mathf::PI * r.cutoff / kRate);
    float low = 0, click = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const float t = float(i) / kRate;
        low += a * (noise() - low);
        float s = low;
        // Swings the loudness between 0.2 and 1 at the rumble frequency; it adds no tone of its
        // own.
        if (r.rumble > 0) s *= 0.6f + 0.4f * std::sin(2 * Mathf::PI * r.rumble * t);
        if (r.tone > 0)
            s += 0.35f * std::sin(2 * Mathf::PI * r.tone * t + 3 * std::sin(2 * Mathf::PI * 7 * t));
        // The noise, moved to 0..1, is tested against crackle as a chance per sample: 0.001 gives
        // about 22 clicks a second. A click falls to a tenth in about 14 samples, well under a
        // millisecond.
        if (r.crackle > 0 && (noise() * 0.5f + 0.5f) < r.crackle) click = noise();
        s += click;
        click *= 0.85f;
        raw[i] = s;
    }
    // The tail blended into the head, so the loop has no seam.
    std::vector<float> clip(raw.begin(), raw.begin() + kLength);
    for (int i = 0; i < kBlend; ++i) {
        float w = float(i) / kBlend;
        // At i 0 this is raw[kLength], the sample that follows the clip's last one, so the jump
        // back to the start goes on as the noise did. The weight then moves over to the head's own
        // samples.
        clip[std::size_t(i)] = raw[std::size_t(i)] * w + raw[std::size_t(kLength + i)] * (1 - w);
    }
    // Starts just above zero, so that a silent clip does not divide by zero below.
    float peak = 1e-6f;
    for (float s : clip) peak = std::max(peak, std::fabs(s));
    // Brings the loudest sample to the gain: with a peak of 0.4 and a gain of 0.5 each sample is
    // multiplied by 1.25.
    for (float& s : clip) s *= r.gain / peak;
    auto audio = AudioClip::Create(name, std::move(clip), kRate, 1);
    return made.emplace(name, audio).first->second;
}

// Collects faults where the game's loader would skip a surface. It looks at surface names, the
// effects and sounds they refer to, the friction presets and the digging limits. The outer
// collector catches a text that does not parse at all.
SurfaceFileCheck CheckSurfaceFile(const std::string& text, const std::string& source) {
    SurfaceFileCheck check;
    engine::CollectDataErrors(check.errors, [&] {
        const DataFile file = DataFile::Parse(text, source);
        const DataValue root = file.root();
        std::vector<DataValue> surfaces;
        // Collected on its own, so that a missing or empty list leaves no surfaces to walk and the
        // digging limits are still checked.
        engine::CollectDataErrors(check.errors, [&] { surfaces = root.Get("surfaces").Items(1); });
        // Every fault of every surface, so that one look at the list shows them all.
        for (const DataValue& s : surfaces) {
            // A surface without a readable name is reported, but neither counted nor looked at
            // further.
            if (!engine::CollectDataErrors(check.errors, [&] { s.Text("name"); })) continue;
            ++check.surfaces;
            for (const char* kind : {"dust", "spin"})
                if (auto k = s.Find(kind))
                    engine::CollectDataErrors(check.errors,
                                              [&] { Entry(root, "effects", k->Get("effect"), "effects"); });
            for (const char* kind : {"rolling", "spinning"})
                if (auto k = s.Find(kind))
                    engine::CollectDataErrors(check.errors,
                                              [&] { Entry(root, "sounds", k->Get("sound"), "sounds"); });
            engine::CollectDataErrors(check.errors, [&] {
                FrictionPreset p;
                const DataValue preset = s.Object("grip").Get("preset");
                if (!ParsePreset(preset.AsText().c_str(), p)) preset.Expected("a friction preset");
            });
        }
        engine::CollectDataErrors(check.errors, [&] {
            if (auto deform = root.Find("deform"))
                for (const auto& [layer, d] : deform->Members())
                    check.deepestRutMetres = std::max(check.deepestRutMetres, d.Number("limit", 0, 5));
        });
    });
    return check;
}

// Expects the tiles of this map to be built already. Does nothing if the file could not be read,
// which File has then logged.
void FitMapGround(const MapFigures& f, const BuiltGround& built) {
    if (!File()) return;
    const DataValue root = File()->root();
    std::vector<std::string> errors;
    // A fault outside the inner collector ends the remaining steps, but what was built before it
    // stays in the scene. Digging runs last, so a fault there leaves the surfaces working.
    engine::CollectDataErrors(errors, [&] {
        Patches(root, f, built);

        GameObject* g = GameObject::Create("GroundDetected");
        auto* ground = g->AddComponent<GroundDetected>();
        ground->skidTollerance = root.Number("skidTolerance", 0, 10);
        ground->InstanceMaterial = false;
        ground->dirtActive = true;
        // The map's own dirt colour, else the default one, else the ground detection's.
        if (auto colours = root.Find("dirtColors")) {
            auto colour = colours->Find(f.name);
            if (!colour) colour = colours->Find("default");
            if (colour) ground->MapDirtColor = colour->AsRgba();
        }
        auto groups = GameMixer()->FindMatchingGroups("Surface");
        // Without a matching mixer group the field keeps its initial value.
        if (!groups.empty()) ground->SurfaceMixerGroup = groups.front();
        ground->ParticleTemplate = HolderTemplate();
        ground->terrainSize = f.alphamap;
        // A broken surface is reported and left out; the others work.
        for (const DataValue& s : root.Get("surfaces").Items())
            engine::CollectDataErrors(errors, [&] { ground->grounds.push_back(ReadSurface(root, s, f)); });
        if (f.gameType == Vardo::GAME_TYPE::DEFORM_MAP) Digging(root, f, built);
    });
    for (const std::string& e : errors) Debug::LogError(e);
}

}  // namespace content

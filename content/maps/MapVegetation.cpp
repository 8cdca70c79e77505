/*
 * Grows a map's grass, conifers and loose stones from its entry in vegetation.json, the same way
 * each time for the same seed and figures. BuildVegetation parses the file once, finds the entry
 * by the map's name and passes it to Grow, which picks candidate points by hashing. Grass and
 * trees must pass Placer's tests, while stones take only their height from the ground. Each kind's
 * list ends in one instanced renderer, and trees get box colliders from the same list before it is
 * moved away. The meshes are made in code through MeshBuilder.
 */
#include "content/maps/MapVegetation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "content/Content.h"
#include "engine/core/DataFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/InstancedMesh.h"
#include "engine/render/Material.h"

namespace content {

namespace {

using namespace engine;

// Unsigned arithmetic wraps, so overflow is well defined and a pair of inputs gives the same
// result on each run. Callers chain it, as in Hash(h, 1) and Hash(h, 2), to draw several unrelated
// figures for one item.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}
// Uses the low 16 bits only; both ends can occur, since 0xffff gives exactly 1.
float Unit(std::uint32_t h) {
    return float(h & 0xffff) / 65535.0f;
}

// Clamps before scaling, so a channel above 1 cannot wrap round in the byte, and adds a half to
// round: 0.5 becomes 128. Alpha is dropped and the result is opaque.
Color32 Shade(const Color& c) {
    auto b = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

// Builds a mesh from triangles given as corner triples, each triangle turned so that its normal points
// away from `inside` (or upwards when `inside` is null), with flat normals.
class MeshBuilder {
  public:
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Color32 ca, Color32 cb, Color32 cc, const Vector3* inside) {
        Vector3 n = Vector3::Cross(b - a, c - a).normalized();
        const Vector3 mid = (a + b + c) * (1.0f / 3);
        const Vector3 out = inside ? mid - *inside : Vector3(0, 1, 0);
        // Swapping two corners reverses the winding, so the normal is negated to match, and the
        // colours swap too so that each corner keeps its own.
        if (Vector3::Dot(n, out) < 0) {
            std::swap(b, c);
            std::swap(cb, cc);
            n = n * -1.0f;
        }
        // Front faces are the ones the platform's convention calls front: check against the engine's
        // own normal recalculation once the mesh is made (Finish).
        const int base = int(v_.size());
        v_.insert(v_.end(), {a, b, c});
        n_.insert(n_.end(), {n, n, n});
        c_.insert(c_.end(), {ca, cb, cc});
        // Corners are not shared between triangles, because a shared one could hold only one
        // normal and the faces would lose their flat look.
        t_.insert(t_.end(), {base, base + 1, base + 2});
    }
    MeshPtr Finish() {
        auto m = std::make_shared<Mesh>();
        m->SetVertices(v_);
        m->SetTriangles(t_);
        // Where the engine's winding rule makes these normals point inwards, the corners turn round.
        m->RecalculateNormals();
        // One triangle decides for the whole mesh: Triangle leaves them all wound the same way
        // about their normals, so either all agree with the engine or none do. An empty mesh has
        // no first normal to test.
        if (!v_.empty() && Vector3::Dot(m->normals()[0], n_[0]) < 0) {
            for (std::size_t i = 0; i < t_.size(); i += 3) std::swap(t_[i + 1], t_[i + 2]);
            m->SetTriangles(t_);
        }
        // The recalculation above was only for the test and has overwritten the normals, so the
        // flat ones go back in.
        m->SetNormals(n_);
        m->SetColors(c_);
        m->RecalculateBounds();
        return m;
    }

  private:
    std::vector<Vector3> v_, n_;
    std::vector<Color32> c_;
    std::vector<int> t_;
};

// A tuft of seven blades leaning out from its foot, dark at the root and light at the tips; its normals
// point straight up, so the blades are lit like the ground they grow from whichever way they face.
MeshPtr TuftMesh() {
    MeshBuilder b;
    const Color32 root = Shade(Color(0.22f, 0.32f, 0.12f)), tip = Shade(Color(0.62f, 0.72f, 0.34f));
    for (int i = 0; i < 7; ++i) {
        // Blades stand about 0.9 radians apart and each turns by at most 0.4, so neighbours never
        // change places. The hash inputs are constants, so there is just one tuft shape.
        const float a = float(i) / 7 * 2 * Mathf::PI + 0.4f * Unit(Hash(11, std::uint32_t(i)));
        const float h = 0.3f + 0.2f * Unit(Hash(12, std::uint32_t(i)));
        const Vector3 dir(std::cos(a), 0, std::sin(a)), side(-std::sin(a), 0, std::cos(a));
        const Vector3 foot = dir * 0.06f, top = dir * (0.16f + 0.08f * Unit(Hash(13, std::uint32_t(i)))) + Vector3(0, h, 0);
        b.Triangle(foot - side * 0.045f, foot + side * 0.045f, top, root, root, tip, nullptr);
    }
    MeshPtr m = b.Finish();
    std::vector<Vector3> up(m->vertexCount(), Vector3(0, 1, 0));
    m->SetNormals(std::move(up));
    return m;
}

// A conifer: a six-sided trunk and three stacked cones of branches; `snowy` whitens the cones' tops.
MeshPtr TreeMesh(bool snowy) {
    MeshBuilder b;
    const Color32 bark = Shade(Color(0.30f, 0.21f, 0.13f));
    const Color32 dark = Shade(Color(0.10f, 0.22f, 0.10f)), light = Shade(snowy ? Color(0.92f, 0.94f, 0.97f)
                                                                                 : Color(0.20f, 0.36f, 0.16f));
    const int sides = 6;
    Vector3 axis(0, 1.2f, 0);
    for (int i = 0; i < sides; ++i) {
        const float a0 = float(i) / sides * 2 * Mathf::PI, a1 = float(i + 1) / sides * 2 * Mathf::PI;
        // The trunk starts 0.2 below the origin, which is set on the ground, so its foot stays
        // buried on a gentle slope.
        const Vector3 p0(std::cos(a0) * 0.16f, -0.2f, std::sin(a0) * 0.16f), p1(std::cos(a1) * 0.16f, -0.2f, std::sin(a1) * 0.16f);
        const Vector3 q0 = p0 + Vector3(0, 2.4f, 0), q1 = p1 + Vector3(0, 2.4f, 0);
        b.Triangle(p0, p1, q1, bark, bark, bark, &axis);
        b.Triangle(p0, q1, q0, bark, bark, bark, &axis);
    }
    const int ring = 9;
    // The cones span 1.3 to 3.9, 3.0 to 5.3 and 4.6 to 6.6, so each begins below the tip of the
    // one beneath, and the trunk's top at 2.2 is hidden in the lowest.
    const float bottoms[3] = {1.3f, 3.0f, 4.6f}, radii[3] = {2.0f, 1.55f, 1.05f}, heights[3] = {2.6f, 2.3f, 2.0f};
    for (int layer = 0; layer < 3; ++layer) {
        const Vector3 apex(0, bottoms[layer] + heights[layer], 0), centre(0, bottoms[layer] + 0.3f, 0);
        for (int i = 0; i < ring; ++i) {
            const float a0 = float(i) / ring * 2 * Mathf::PI, a1 = float(i + 1) / ring * 2 * Mathf::PI;
            const float r = radii[layer];
            const Vector3 p0(std::cos(a0) * r, bottoms[layer], std::sin(a0) * r), p1(std::cos(a1) * r, bottoms[layer], std::sin(a1) * r);
            b.Triangle(p0, p1, apex, dark, dark, light, &centre);
            // The cone's underside, so a tree seen from a slope below is not hollow.
            const Vector3 below(0, bottoms[layer] + 1.0f, 0);
            // `centre` cannot be the inside point here: it is a corner of these triangles, so the
            // test direction would lie in their plane and rounding would pick the side. The higher
            // point turns them to face down.
            b.Triangle(p1, p0, centre, dark, dark, dark, &below);
        }
    }
    return b.Finish();
}

}  // namespace

// Eight faces, each split into four twice over, give 128 triangles. The shape and greys depend on
// the seed alone.
MeshPtr RockMesh(unsigned seed) {
    // An octahedron split twice into a rough ball, each corner pushed in or out, the bottom cut flat.
    std::vector<Vector3> tri = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0},
                                {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0},
                                {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0},
                                {-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}};
    for (int split = 0; split < 2; ++split) {
        std::vector<Vector3> next;
        for (std::size_t i = 0; i < tri.size(); i += 3) {
            const Vector3 a = tri[i], b = tri[i + 1], c = tri[i + 2];
            // Normalizing puts each midpoint on the unit sphere; without it the splits would only
            // subdivide the flat octahedron faces.
            const Vector3 ab = ((a + b) * 0.5f).normalized(), bc = ((b + c) * 0.5f).normalized(),
                          ca = ((c + a) * 0.5f).normalized();
            next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        tri = std::move(next);
    }
    // Coordinates are hashed as whole thousandths, 0.7071 as 707, so tiny rounding differences
    // between neighbouring faces seldom matter.
    auto bump = [seed](const Vector3& p) {
        // The same corner always moves the same way, so the faces stay joined.
        const std::uint32_t key = std::uint32_t(int(std::lround(p.x * 1000))) * 73856093u ^
                                  std::uint32_t(int(std::lround(p.y * 1000))) * 19349663u ^
                                  std::uint32_t(int(std::lround(p.z * 1000))) * 83492791u;
        // The factor runs from 0.78 to 1.14, so corners lie 0.39 to 0.57 from the centre before
        // flattening. A bottom corner with factor 1 goes from -0.5 to -0.375 and is then lifted to
        // -0.12.
        const float k = 0.78f + 0.36f * Unit(Hash(key, seed));
        Vector3 q = p * (0.5f * k);
        q.y = std::max(q.y * 0.75f, -0.12f);
        return q;
    };
    MeshBuilder b;
    const Vector3 centre(0, 0, 0);
    for (std::size_t i = 0; i < tri.size(); i += 3) {
        const float g = 0.36f + 0.16f * Unit(Hash(std::uint32_t(i), seed + 5));
        const Color32 grey = Shade(Color(g, g * 0.97f, g * 0.92f));
        b.Triangle(bump(tri[i]), bump(tri[i + 1]), bump(tri[i + 2]), grey, grey, grey, &centre);
    }
    return b.Finish();
}

namespace {

// Holds a reference to the figures, so it must not outlive them. Grow fills it by position, so the
// order of the fields matters.
struct Placer {
    const MapFigures& f;
    MapGround ground;
    float clearing;

    // Whether something may grow at the point: on the map, off the spawn, the roads, the mud and the water.
    bool Free(float x, float z, float keepOff) const {
        // Distance to the nearest edge, negative outside the map. The one metre demanded here also
        // keeps Slope's samples on the map, as Grow calls Free before Slope.
        const float edge = std::min({x, z, f.size() - x, f.size() - z});
        if (edge < 1) return false;
        if (std::hypot(x - f.spawnX, z - f.spawnZ) < keepOff) return false;
        if (ground.RampWeight(x, z) > 0.05f || ground.LakeWeight(x, z) > 0) return false;
        // Slope zero asks for the mud weight as on level ground, which spares the four height
        // lookups that Slope would need.
        if (ground.Weights(x, z, 0)[MapGround::kMud] > 0.2f) return false;
        if (f.river && ground.Height(x, z) < ground.WaterLevel() + 0.3f) return false;
        if (ground.InPond(x, z)) return false;
        return true;
    }
    // Central differences across two metres, in degrees: a rise of 2 m between the x samples with
    // none along z gives a gradient of 1, so 45.
    float Slope(float x, float z) const {
        const float d = 1;
        const float dx = (ground.Height(x + d, z) - ground.Height(x - d, z)) / (2 * d);
        const float dz = (ground.Height(x, z + d) - ground.Height(x, z - d)) / (2 * d);
        return std::atan(std::sqrt(dx * dx + dz * dz)) * Mathf::Rad2Deg;
    }
};

MaterialPtr Matte(const std::string& name, const Color& c, bool twoSided) {
    auto m = std::make_shared<Material>("Standard");
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Glossiness", 0.05f);
    // Zero turns culling off; a blade of grass is a single triangle and would vanish when seen
    // from behind.
    if (twoSided) m->SetFloat("_Cull", 0);
    return m;
}

InstancedMeshRenderer* Instanced(const std::string& name, MeshPtr mesh, MaterialPtr mat, float fade,
                                 std::vector<MeshInstance> list) {
    GameObject* g = GameObject::Create(name);
    auto* r = g->AddComponent<InstancedMeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(std::move(mat));
    r->fadeEnd = fade;
    r->fadeStart = fade * 0.75f;
    // Cells are half the fade distance within limits: a fade of 90 gives 45, while 500 is held at
    // 64 and 5 is raised to 16.
    r->cellSize = std::clamp(fade / 2, 16.0f, 64.0f);
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->SetInstances(std::move(list));
    return r;
}

// Each section of the entry is optional, and one that is absent leaves its count at its initial
// value.
Vegetation Grow(const MapFigures& f, const DataValue& entry) {
    Vegetation made;
    Placer place{f, MapGround(f), entry.Number("clearing", 0, 500, 0)};
    // Multiplying keeps maps apart. Grass adds the row number to this, so with bare seeds row 0 of
    // seed 2 would repeat row 1 of seed 1.
    const std::uint32_t seed = f.seed * 7919u + 3u;

    if (auto grass = entry.Find("grass")) {
        const float spacing = grass->Number("spacing", 0.5f, 50);
        const float minWeight = grass->Number("minWeight", 0, 1);
        std::vector<MeshInstance> tufts;
        const int n = int(f.size() / spacing);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                const std::uint32_t h = Hash(seed + std::uint32_t(r), std::uint32_t(c));
                // One candidate per cell at a hashed place inside it keeps the cover even without
                // visible rows: column 10 with 0.25 at spacing 2 gives x = 20.5.
                const float x = (float(c) + Unit(h)) * spacing, z = (float(r) + Unit(Hash(h, 1))) * spacing;
                // Grass keeps only 2 m off the spawn, so it still grows in the clearing that trees
                // leave.
                if (!place.Free(x, z, 2)) continue;
                if (place.ground.Weights(x, z, place.Slope(x, z))[MapGround::kGrass] < minWeight) continue;
                tufts.push_back({{x, place.ground.Height(x, z) - 0.04f, z}, 0.7f + 0.7f * Unit(Hash(h, 2)),
                                 Unit(Hash(h, 3)) * 360});
            }
        // Counted before the list is moved into the renderer, after which its size means nothing.
        made.tufts = int(tufts.size());
        auto* r = Instanced("Grass", TuftMesh(), Matte("Grass", grass->Get("color").AsRgb(), true),
                            grass->Number("fade", 5, 500), std::move(tufts));
        r->sway = 0.12f;
    }

    if (auto trees = entry.Find("trees")) {
        std::vector<MeshInstance> list;
        auto add = [&](float x, float z, std::uint32_t h) {
            if (place.Slope(x, z) > 40) return;
            list.push_back({{x, place.ground.Height(x, z), z}, 0.75f + 0.6f * Unit(Hash(h, 4)), Unit(Hash(h, 5)) * 360});
        };
        // Counts attempts, not trees, so a refused point does not shift the others. Changing one
        // grove's count does re-roll the later groves and the rim.
        std::uint32_t k = 0;
        for (const DataValue& g : trees->Get("groves").Items()) {
            // Centre x, centre z, radius and number of tries; Free and the slope limit may refuse
            // some of them.
            auto p = g.AsNumbers(4, 0, 1e5f);
            for (int i = 0; i < int(p[3]); ++i, ++k) {
                const std::uint32_t h = Hash(seed + 101u, k);
                // The square root spreads trees evenly over the disc: half the radius holds a
                // quarter of the area, and a draw of 0.25 lands exactly there. Without it they
                // would crowd the middle.
                const float a = Unit(h) * 2 * Mathf::PI, d = std::sqrt(Unit(Hash(h, 1))) * p[2];
                const float x = p[0] + std::cos(a) * d, z = p[1] + std::sin(a) * d;
                if (place.Free(x, z, place.clearing)) add(x, z, h);
            }
        }
        // The rim's outer half, where a car that climbs it is already at the map's edge.
        if (f.rimWidth > 0) {
            const float spacing = trees->Number("rimSpacing", 2, 500);
            const float size = f.size();
            for (float s = spacing / 2; s < size; s += spacing)
                for (int side = 0; side < 4; ++side, ++k) {
                    const std::uint32_t h = Hash(seed + 202u, k);
                    // Trees stand between a tenth and half of the rim's width from the edge, 4 to
                    // 20 m for a rim of 40, and shift along it by up to half a spacing.
                    const float in = (0.1f + 0.4f * Unit(h)) * f.rimWidth, along = s + (Unit(Hash(h, 1)) - 0.5f) * spacing;
                    const float x = side == 0 ? in : side == 1 ? size - in : along;
                    const float z = side == 2 ? in : side == 3 ? size - in : along;
                    if (place.Free(x, z, place.clearing)) add(x, z, h);
                }
        }
        made.trees = int(list.size());
        // Trunks the car meets, unseen.
        GameObject* trunks = GameObject::Create("TreeTrunks");
        // The instanced trees are only drawn, so each needs its own collider. The box reaches from
        // the ground to 2.4 times the scale, and this loop must run before the list is moved.
        for (const MeshInstance& t : list) {
            GameObject* g = GameObject::Create("Trunk");
            g->tag = "Tree";
            g->transform()->SetParent(trunks->transform(), false);
            g->transform()->SetPosition(t.position + Vector3(0, 1.2f * t.scale, 0));
            g->AddComponent<BoxCollider>()->SetSize({0.4f * t.scale, 2.4f * t.scale, 0.4f * t.scale});
        }
        Instanced("Trees", TreeMesh(trees->Flag("snow", false)), Matte("Trees", trees->Get("color").AsRgb(), false),
                  trees->Number("fade", 20, 2000), std::move(list));
    }

    if (auto stones = entry.Find("stones")) {
        std::vector<MeshInstance> list;
        const int perField = stones->Integer("perField", 0, 10000);
        std::uint32_t k = 0;
        for (const Disc& d : f.rockFields)
            for (int i = 0; i < perField; ++i, ++k) {
                // Free is not asked for stones, so they lie wherever the field reaches. They get
                // no colliders and are scenery only.
                const std::uint32_t h = Hash(seed + 303u, k);
                const float a = Unit(h) * 2 * Mathf::PI, r = std::sqrt(Unit(Hash(h, 1))) * d.radius;
                const float x = d.x + std::cos(a) * r, z = d.z + std::sin(a) * r;
                list.push_back({{x, place.ground.Height(x, z), z}, 0.15f + 0.45f * Unit(Hash(h, 2)), Unit(Hash(h, 3)) * 360});
            }
        const float every = stones->Number("riverSpacing", 0, 1000);
        // Zero turns the bank stones off, and the test also keeps the loop below from standing
        // still at z = 0.
        if (f.river && every > 0)
            for (float z = 0; z < f.size(); z += every)
                for (int side = -1; side <= 1; side += 2, ++k) {
                    const std::uint32_t h = Hash(seed + 404u, k);
                    // Keeps stones at least 1 m beyond half the river's width: width 10 and bank 6
                    // put them 6 to 12 m from its centre line.
                    const float off = f.river->width / 2 + f.river->bank * Unit(h) + 1;
                    const float x = place.ground.RiverX(z) + float(side) * off;
                    list.push_back({{x, place.ground.Height(x, z), z}, 0.15f + 0.3f * Unit(Hash(h, 2)), Unit(Hash(h, 3)) * 360});
                }
        made.stones = int(list.size());
        Instanced("Stones", RockMesh(f.seed), Matte("Stones", Color(1, 1, 1, 1), false), 90, std::move(list));
    }
    return made;
}

}  // namespace

Vegetation BuildVegetation(const MapFigures& f) {
    static const std::string path = ContentDir() + "/maps/vegetation.json";
    // Runs on the first call only. A failed read is kept as well, so it is logged once and later
    // maps simply stay bare.
    static const std::optional<DataFile> file = [] () -> std::optional<DataFile> {
        std::vector<std::string> errors;
        std::optional<DataFile> parsed;
        engine::CollectDataErrors(errors, [&] {
            auto text = engine::ReadTextFile(path);
            if (!text) throw engine::DataError(path, "", "cannot be read");
            parsed = DataFile::Parse(*text, path);
        });
        for (auto& e : errors) Debug::LogError(e);
        return parsed;
    }();
    Vegetation made;
    if (!file) return made;
    auto entry = file->root().Find(f.name);
    if (!entry) return made;
    std::vector<std::string> errors;
    // The counts are assigned only when Grow returns, so an error that cuts it short leaves them
    // as they were.
    engine::CollectDataErrors(errors, [&] { made = Grow(f, *entry); });
    for (auto& e : errors) Debug::LogError(e);
    return made;
}

}  // namespace content

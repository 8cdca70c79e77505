/*
 * Gives the lamps found in a car model their game behaviour and prepares the lens shapes they can
 * be swapped to. FitLamps first walks the children of "Lights", adding a beam to head lamps or a
 * glow to the others, and notes a stock lens for front and back. Only then can it build the
 * shapes, because LampShape sizes them from those lenses' bounds. The shapes are kept by car name,
 * and the glow material is shared by all lamps.
 */
#include "content/cars/CarLamps.h"

#include <algorithm>
#include <map>

#include "content/cars/CarMeshes.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/vehicle/LightSystem.h"

namespace content {

namespace {

using namespace engine;

// Beam figures: a dipped beam reaching well down the track.
constexpr float kBeamRange = 45;
constexpr float kBeamAngle = 55;
constexpr float kBeamIntensity = 5;
// For a lamp 0.7 m up on flat ground, the beam's centre lands about 0.7 / tan(3°) = 13 m ahead.
constexpr float kBeamDip = 3;  // degrees below the car's axis
constexpr float kBeamAhead = 0.25f;  // metres

// Unlit, so the glow keeps its full red at night; a single material serves every glow.
MaterialPtr GlowMaterial() {
    static MaterialPtr m = [] {
        auto mat = std::make_shared<Material>("Unlit", MaterialKind::Unlit);
        mat->name = "BrakeGlow";
        mat->SetColor(Color(1, 0.08f, 0.04f, 1));
        return mat;
    }();
    return m;
}

GameObject* Child(GameObject* parent, const std::string& name) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    return g;
}

}  // namespace

// Sizes are half sizes, as Bounds extents are. A name that is not listed here falls through to the
// square.
MeshPtr LampShape(const std::string& shape, const Vector3& c, const Vector3& half) {
    MeshBuilder b;
    // A flat lens has almost no depth, so a minimum keeps the new shape a solid body.
    const float depth = std::max(half.z, 0.015f);
    const Vector3 back{c.x, c.y, c.z - depth};
    // The smaller half size keeps round and square lamps within a lens that is wider than tall.
    const float r = std::min(half.x, half.y);
    if (shape == "round") {
        b.Cylinder(back, Vector3::forward(), r, 2 * depth, 16);
    } else if (shape == "twin") {
        // Each lamp fills nine tenths of its half of the lens. Half sizes 0.2 by 0.1 give radius
        // 0.09 at ±0.1 from the centre, leaving a gap of 0.02.
        const float rr = std::min(half.x / 2, half.y) * 0.9f;
        for (float side : {-1.0f, 1.0f})
            b.Cylinder({c.x + side * half.x / 2, c.y, back.z}, Vector3::forward(), rr, 2 * depth, 12);
    } else if (shape == "bar") {
        b.Box(c, {half.x * 1.15f, half.y * 0.45f, depth});
    } else {  // square
        b.Box(c, {r, r, depth});
    }
    return b.Build("Lamp_" + shape);
}

void FitLamps(GameObject* root, const CarFigures& f) {
    Transform* lights = root->transform()->Find("Lights");
    // A model without a "Lights" node gets no lamp components at all.
    if (!lights) return;
    auto* system = root->AddComponent<LightSystem>();
    auto* brake = root->AddComponent<BackLights>();
    // Index 0 is the front lens, 1 the back; with several lamps on a side, the last one with a
    // mesh is kept.
    MeshPtr stock[2];
    for (std::size_t i = 0; i < lights->childCount(); ++i) {
        GameObject* lamp = lights->GetChild(i)->gameObject();
        // A prefix test: names starting with "HeadLight" are front lamps, and any other child
        // counts as a back lamp.
        const bool front = lamp->name.rfind("HeadLight", 0) == 0;
        Transform* lensT = lamp->transform()->Find("LightBody");
        // Without a "LightBody" there is no lens to drive, so the child never becomes a LightItem.
        if (!lensT) continue;
        auto* item = lamp->AddComponent<LightItem>();
        item->LightType = front ? Vardo::LightType::FrontLight : Vardo::LightType::BackLight;
        item->LightBody = lensT->gameObject();
        if (auto* filter = lensT->gameObject()->GetComponent<MeshFilter>()) {
            item->lightMesh = filter->sharedMesh();
            stock[front ? 0 : 1] = item->lightMesh;
        }
        if (Transform* flareT = lamp->transform()->Find("FlarePoint")) {
            auto* flare = flareT->gameObject()->AddComponent<LensFlare>();
            flare->brightness = front ? 0.6f : 0.3f;
            item->LightFlare = flare;
        }
        if (front) {
            GameObject* beam = Child(lamp, "Beam");
            // Out in front of the lens, so the beam lights the road and not the car's own nose.
            beam->transform()->SetLocalPosition({0, 0, kBeamAhead});
            // Dipped from the car's own axis, whatever the nose's rake does to the lamp.
            beam->transform()->SetRotation(root->transform()->rotation() * Quaternion::Euler({kBeamDip, 0, 0}));
            auto* light = beam->AddComponent<Light>();
            light->type = LightType::Spot;
            light->range = kBeamRange;
            light->spotAngle = kBeamAngle;
            light->intensity = kBeamIntensity;
            item->Beam = light;
        } else {
            // The brake glow: a lit copy of the lens just in front of it.
            GameObject* glow = Child(lamp, "BrakeGlow");
            glow->transform()->SetLocalPosition({0, 0, 0.006f});
            // Slightly wider and taller than the lens, so the glow also covers its edge; the depth
            // is unchanged.
            glow->transform()->SetLocalScale({1.08f, 1.08f, 1});
            glow->AddComponent<MeshFilter>()->SetSharedMesh(item->lightMesh);
            auto* r = glow->AddComponent<MeshRenderer>();
            r->SetSharedMaterial(GlowMaterial());
            // The glow sits millimetres from the lens and would otherwise cast a shadow on the
            // lamp itself.
            r->shadowCastingMode = ShadowCastingMode::Off;
            // The same object goes to BackLights and to the lamp's own item, so both refer to one
            // glow.
            brake->lightList.emplace_back(glow);
            item->Glow = glow;
        }
        system->lightItems.emplace_back(item);
    }
    // The shapes, made once per car and shared by every copy.
    static std::map<std::string, std::vector<LightMesh>> made;
    // Built from the lenses of the first copy of this car; later copies with the same name take
    // that list.
    auto it = made.find(f.name);
    if (it == made.end()) {
        std::vector<LightMesh> shapes;
        for (int front = 1; front >= 0; --front) {
            const auto& names = front ? f.frontLamps : f.backLamps;
            const MeshPtr& lens = stock[front ? 0 : 1];
            // With no stock lens on this side there is no size to fit, so none of its shapes are
            // offered.
            if (!lens) continue;
            const Bounds b = lens->bounds();
            for (std::size_t i = 0; i < names.size(); ++i) {
                LightMesh m;
                // Counts from 0 again for the back lamps, so an index identifies a shape only
                // together with its LightType.
                m.index = int(i);
                m.LightType = front ? Vardo::LightType::FrontLight : Vardo::LightType::BackLight;
                // "stock" reuses the model's own lens instead of building a mesh.
                m.mesh = names[i] == "stock" ? lens : LampShape(names[i], b.center, b.extents);
                shapes.push_back(m);
            }
        }
        it = made.emplace(f.name, std::move(shapes)).first;
    }
    system->lightMeshes = it->second;
}

}  // namespace content

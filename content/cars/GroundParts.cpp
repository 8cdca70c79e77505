#include "content/cars/GroundParts.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/Content.h"
#include "content/cars/CarMeshes.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "engine/tyres/Tyres.h"
#include "engine/vehicle/SkidmarkGenerator.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/terrain/ColliderPartical.h"
#include "game/terrain/DeformHitDetect.h"
#include "game/terrain/DirtyMaterials.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/MudParticleSystem.h"
#include "game/vehicle/CarBuilder.h"
#include "game/vehicle/PressureSystem.h"
#include "game/vehicle/WheelBlur.h"
#include "game/vehicle/WheelMaterial.h"
#include "game/vehicle/WheelSetSystem.h"

namespace content {

namespace {

using namespace engine;
using nlohmann::json;

// The tyre package's radius is set as 0.29 of the behaviour's start radius times the size: this makes it
// the mesh's own radius (the tyre meshes are in metres).
constexpr float kTyreRadiusShare = 0.29f;

struct PartError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float Number(const json& j, const char* key, float lo, float hi, float fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) throw PartError(std::string("'") + key + "' must be a number");
    float v = it->get<float>();
    if (!std::isfinite(v) || v < lo || v > hi)
        throw PartError(std::string("'") + key + "' is outside " + std::to_string(lo) + " .. " +
                        std::to_string(hi));
    return v;
}

std::array<float, 2> Range(const json& j, const char* key, float lo, float hi,
                           std::array<float, 2> fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        throw PartError(std::string("'") + key + "' must be [slider 0, slider 1]");
    std::array<float, 2> r{(*it)[0].get<float>(), (*it)[1].get<float>()};
    for (float v : r)
        if (!std::isfinite(v) || v < lo || v > hi)
            throw PartError(std::string("'") + key + "' is outside " + std::to_string(lo) + " .. " +
                            std::to_string(hi));
    return r;
}

Color Rgb(const json& j, const char* key, Color fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_array() || it->size() != 3) throw PartError(std::string("'") + key + "' must be [r, g, b]");
    Color c{0, 0, 0, 1};
    float* parts[3] = {&c.r, &c.g, &c.b};
    for (int i = 0; i < 3; ++i) {
        const json& v = (*it)[std::size_t(i)];
        if (!v.is_number() || v.get<float>() < 0 || v.get<float>() > 1)
            throw PartError(std::string("'") + key + "' must hold numbers 0 .. 1");
        *parts[i] = v.get<float>();
    }
    return c;
}

void Read(const json& j, GroundPartFigures& g) {
    if (auto t = j.find("tuning"); t != j.end()) {
        if (!t->is_object()) throw PartError("'tuning' must be an object");
        g.track = Range(*t, "track", -0.5f, 0.5f, g.track);
        g.base = Range(*t, "base", -0.5f, 0.5f, g.base);
        g.size = Range(*t, "size", 0.5f, 2, g.size);
        g.width = Range(*t, "width", 0.5f, 2.5f, g.width);
        g.travel = Range(*t, "travel", 0.2f, 3, g.travel);
        g.stiffness = Range(*t, "stiffness", 0.2f, 4, g.stiffness);
        g.longDistance = Number(*t, "longDistance", 0, 1, g.longDistance);
        g.tyreRadius = Number(*t, "tyreRadius", 0.1f, 10, g.tyreRadius);
        g.tyreRayLength = Number(*t, "tyreRayLength", 0.1f, 10, g.tyreRayLength);
    }
    if (auto t = j.find("tyres"); t != j.end()) {
        if (!t->is_array() || t->empty()) throw PartError("'tyres' must list at least one tyre");
        g.tyres.clear();
        for (const json& c : *t) {
            if (!c.is_object() || !c.contains("name") || !c["name"].is_string())
                throw PartError("every tyre needs a 'name'");
            TyreChoiceFigures tyre;
            tyre.name = c["name"].get<std::string>();
            tyre.lugs = int(Number(c, "lugs", 0, 64, 0));
            tyre.depth = Number(c, "depth", 0, 0.3f, 0);
            tyre.color = Rgb(c, "color", tyre.color);
            tyre.gloss = Number(c, "gloss", 0, 1, tyre.gloss);
            g.tyres.push_back(tyre);
        }
    }
    if (auto r = j.find("rims"); r != j.end()) {
        if (!r->is_array() || r->empty()) throw PartError("'rims' must list at least one rim");
        g.rims.clear();
        for (const json& c : *r) {
            if (!c.is_object() || !c.contains("name") || !c["name"].is_string())
                throw PartError("every rim needs a 'name'");
            RimChoiceFigures rim;
            rim.name = c["name"].get<std::string>();
            rim.size = Number(c, "size", 0.2f, 0.95f, rim.size);
            rim.spokes = int(Number(c, "spokes", 3, 64, float(rim.spokes)));
            rim.color = Rgb(c, "color", rim.color);
            rim.metallic = Number(c, "metallic", 0, 1, rim.metallic);
            g.rims.push_back(rim);
        }
    }
    g.defaultTyre = int(Number(j, "defaultTyre", 0, 63, float(g.defaultTyre)));
    g.defaultRim = int(Number(j, "defaultRim", 0, 63, float(g.defaultRim)));
    g.splash = int(Number(j, "splash", 0, 1000, float(g.splash)));
}

// A tyre with lugs: the tread's cross-section alternates between the full radius and the lug floor.
MeshPtr LuggedTyre(float radius, float width, const TyreChoiceFigures& t) {
    if (t.lugs <= 0 || t.depth <= 0) return Cylinder(radius, width, 32);
    const int n = t.lugs * 4;
    std::vector<Vector2> profile;
    for (int i = 0; i < n; ++i) {
        float a = 2 * Mathf::PI * float(i) / float(n);
        float r = (i / 2) % 2 == 0 ? radius : radius * (1 - t.depth);
        profile.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    MeshPtr m = ExtrudedWheel(profile, width);
    m->name = t.name;
    return m;
}

MaterialPtr Mat(const std::string& shader, const std::string& name, const Color& c, float metallic,
                float gloss) {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// Meshes and materials of one car's wheels, made on its first build and shared by every copy.
struct WheelLook {
    std::vector<Vardo::MeshMatObj> tyres, rims;
    MeshPtr disc;
    MaterialPtr discMat, blurMat, splashMat;
};

const WheelLook& LookFor(const CarFigures& f, const GroundPartFigures& g) {
    static std::map<std::string, WheelLook> looks;
    auto it = looks.find(f.name);
    if (it != looks.end()) return it->second;
    WheelLook look;
    for (const TyreChoiceFigures& t : g.tyres) {
        Vardo::MeshMatObj choice;
        choice.mesh = LuggedTyre(f.wheelRadius, f.wheelWidth, t);
        choice.material = Mat("Tyre", f.name + "_" + t.name, t.color, 0, t.gloss);
        choice.material->SetFloat("_MudIntensity", 0);
        // The soft tyre bulges where it meets the ground (the tyre shader reads "_Softness").
        choice.softMaterial = Mat("TyreSoft", f.name + "_" + t.name + "_Soft", t.color, 0, t.gloss);
        choice.softMaterial->SetFloat("_MudIntensity", 0);
        choice.softMaterial->SetFloat("_Softness", 1);
        look.tyres.push_back(choice);
    }
    for (const RimChoiceFigures& r : g.rims) {
        Vardo::MeshMatObj choice;
        choice.mesh = Cylinder(f.wheelRadius * r.size, f.wheelWidth * 1.04f, r.spokes * 2);
        choice.mesh->name = r.name;
        choice.material = Mat("Standard", f.name + "_" + r.name, r.color, r.metallic, 0.7f);
        look.rims.push_back(choice);
    }
    look.disc = Cylinder(f.wheelRadius * 0.5f, 0.025f, 20);
    look.discMat = Mat("Standard", f.name + "_Disc", Color(0.45f, 0.44f, 0.42f, 1), 0.9f, 0.5f);
    look.blurMat = Mat("WheelBlur", f.name + "_Blur", Color(0.1f, 0.1f, 0.1f, 0.6f), 0, 0);
    look.splashMat = Mat("Particles", "Splash", Color(0.75f, 0.85f, 0.9f, 0.8f), 0, 0);
    return looks.emplace(f.name, std::move(look)).first->second;
}

GameObject* Child(GameObject* parent, const std::string& name, const Vector3& at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    g->transform()->SetLocalPosition(at);
    return g;
}

GameObject* Shown(GameObject* parent, const std::string& name, const Vector3& at, const MeshPtr& mesh,
                  const MaterialPtr& mat) {
    GameObject* g = Child(parent, name, at);
    g->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    return g;
}

// A trigger box at one end of the body that splashes when it enters or leaves water.
void Splash(GameObject* root, const CarFigures& f, const WheelLook& look, int strength, bool front) {
    GameObject* g = Child(root, front ? "FrontSplash" : "RearSplash",
                          {0, f.groundClearance + 0.15f, (front ? 1 : -1) * (f.length / 2 - 0.2f)});
    if (front) g->tag = "Front_Body";
    auto* box = g->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({f.width, 0.4f, 0.5f});
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main().startSize = 0.18f;
    ps->main().startLifetime = 0.9f;
    ps->main().startSpeed = 3.5f;
    ps->main().maxParticles = 400;
    ps->main().worldSpace = true;
    ps->emission().enabled = false;
    ps->material = look.splashMat;
    auto* splash = g->AddComponent<ColliderPartical>();
    splash->waterpartical = ps;
    splash->particalEmit = strength;
}

}  // namespace

GroundPartFigures ParseGroundParts(const std::string& text, const std::string& car, const std::string& source,
                                   std::vector<std::string>& errors) {
    GroundPartFigures g;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        errors.push_back(source + ": not a JSON object");
        return g;
    }
    try {
        Read(j, g);
    } catch (const std::exception& e) {
        errors.push_back(source + ": " + e.what());
        return g;
    }
    auto cars = j.find("cars");
    if (cars != j.end() && cars->is_object())
        if (auto own = cars->find(car); own != cars->end()) {
            GroundPartFigures withOwn = g;
            try {
                if (!own->is_object()) throw PartError("not an object");
                Read(*own, withOwn);
                g = withOwn;
            } catch (const std::exception& e) {
                errors.push_back(source + ", car " + car + ": " + e.what());
            }
        }
    if (!g.tyres.empty() && g.defaultTyre >= int(g.tyres.size())) {
        errors.push_back(source + ", car " + car + ": 'defaultTyre' is not one of its tyres");
        g.defaultTyre = 0;
    }
    if (!g.rims.empty() && g.defaultRim >= int(g.rims.size())) {
        errors.push_back(source + ", car " + car + ": 'defaultRim' is not one of its rims");
        g.defaultRim = 0;
    }
    return g;
}

GroundPartFigures GroundPartsFor(const std::string& car) {
    static std::map<std::string, GroundPartFigures> cache;
    if (auto it = cache.find(car); it != cache.end()) return it->second;
    const std::string path = ContentDir() + "/cars/wheels.json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    GroundPartFigures g = in ? ParseGroundParts(text.str(), car, path, errors) : GroundPartFigures{};
    if (!in) errors.push_back("cannot read " + path);
    for (const std::string& e : errors) Debug::LogError(e);
    return cache.emplace(car, g).first->second;
}

void FitGroundParts(GameObject* root, const CarFigures& f) {
    auto* vc = root->GetComponent<VehicleController>();
    if (!vc || vc->axles.size() < 2) return;
    const GroundPartFigures g = GroundPartsFor(f.name);
    const WheelLook& look = LookFor(f, g);
    WheelController* wheels[4] = {vc->axles[0].leftWheel, vc->axles[0].rightWheel, vc->axles[1].leftWheel,
                                  vc->axles[1].rightWheel};
    for (WheelController* w : wheels)
        if (!w || !w->visual) return;

    // The body parts are what bushes and water recognise as the car.
    for (const char* part : {"Body", "Cabin"})
        if (Transform* t = root->transform()->Find(part)) t->gameObject()->tag = "Car";

    root->AddComponent<PressureSystem>();
    auto* builder = root->AddComponent<CarBuilder>();
    auto* wheelSet = root->AddComponent<WheelSetSystem>();
    auto* tyreRenderers = root->AddComponent<WheelMaterial>();
    auto* dirt = root->AddComponent<DirtyMaterials>();
    for (const char* part : {"Body", "Cabin"})
        if (Transform* t = root->transform()->Find(part))
            if (auto* r = t->gameObject()->GetComponent<MeshRenderer>()) dirt->meshRenderer.emplace_back(r);
    root->AddComponent<MudParticleSystem>()->vc = vc;

    Vardo::CarBuilder_Wheels& cw = builder->CarWheels;
    Ref<GameObject>* wheelRefs[4] = {&cw.FrontLeft, &cw.FrontRight, &cw.RearLeft, &cw.RearRight};
    Ref<GameObject>* discRefs[4] = {&cw.FrontLeftDisc, &cw.FrontRightDisc, &cw.RearLeftDisc,
                                    &cw.RearRightDisc};
    Ref<GameObject>* pointRefs[4] = {&cw.FrontLeftDiscPoint, &cw.FrontRightDiscPoint, &cw.RearLeftDiscPoint,
                                     &cw.RearRightDiscPoint};
    Ref<TyreBehaviour>* tyreRefs[4] = {
        &builder->wheelResizer.FrontLeft_Tyre, &builder->wheelResizer.FrontRight_Tyre,
        &builder->wheelResizer.RearLeft_Tyre, &builder->wheelResizer.RearRight_Tyre};
    Ref<WheelController>* resizeRefs[4] = {&builder->wheelResizer.FrontLeft,
                                           &builder->wheelResizer.FrontRight, &builder->wheelResizer.RearLeft,
                                           &builder->wheelResizer.RearRight};
    Ref<WheelController>* springRefs[4] = {
        &builder->springSetting.FrontLeft, &builder->springSetting.FrontRight,
        &builder->springSetting.RearLeft, &builder->springSetting.RearRight};
    for (int i = 0; i < 4; ++i) {
        WheelController* w = wheels[i];
        GameObject* visual = w->visual.get();
        // The disc sits on the hub, inboard of the tyre.
        const float inboard = (w->side == WheelSide::Left ? 1.0f : -1.0f) * f.wheelWidth * 0.6f;
        GameObject* disc = Shown(visual, "Disc", {inboard, 0, 0}, look.disc, look.discMat);
        GameObject* point = Child(visual, "DiscPoint", {inboard, 0, 0});
        *wheelRefs[i] = w->gameObject();
        *discRefs[i] = disc;
        *pointRefs[i] = point;
        *resizeRefs[i] = w;
        *springRefs[i] = w;
        Transform* tyreT = visual->transform()->Find("Tyre");
        Transform* rimT = visual->transform()->Find("Rim");
        if (tyreT) {
            auto* tyre = tyreT->gameObject()->AddComponent<TyreBehaviour>();
            tyre->wheel = w;
            *tyreRefs[i] = tyre;
            wheelSet->WheelMain.emplace_back(tyreT->gameObject());
            if (auto* r = tyreT->gameObject()->GetComponent<MeshRenderer>())
                tyreRenderers->tiremesh.emplace_back(r);
        }
        if (rimT) wheelSet->RimMain.emplace_back(rimT->gameObject());
        GameObject* blur = Shown(visual, "Blur", Vector3::zero(),
                                 look.tyres.empty() ? nullptr : look.tyres[0].mesh, look.blurMat);
        blur->AddComponent<WheelBlur>()->WC = w;
        w->gameObject()->AddComponent<DeformHitDetect>();
    }
    builder->minWidthDistance = g.track[0];
    builder->maxWidthDistance = g.track[1];
    builder->minLongDistance = g.base[0];
    builder->maxLongDistance = g.base[1];
    builder->longDistance = g.longDistance;
    WheelResizer& r = builder->wheelResizer;
    r.minScaleRange = g.size[0];
    r.maxScaleRange = g.size[1];
    r.minWheelWidth = g.width[0];
    r.maxWheelWidth = g.width[1];
    r.defaultRadius = f.wheelRadius * g.tyreRadius / kTyreRadiusShare;
    r.defaultRayLength = f.wheelRadius * g.tyreRayLength;
    SpringSetting& s = builder->springSetting;
    s.minSpringLong = g.travel[0];
    s.maxSpringLong = g.travel[1];
    s.minSpringForce = g.stiffness[0];
    s.maxSpringForce = g.stiffness[1];

    wheelSet->WheelList = look.tyres;
    wheelSet->RimList = look.rims;
    wheelSet->DefaultWheelIndex = g.defaultTyre;
    wheelSet->DefaultRimIndex = g.defaultRim;

    // Skid marks take their materials from the map's surfaces, in the surfaces' order.
    auto* skids = root->AddComponent<SkidmarkGenerator>();
    skids->materialsHook = [] {
        return GroundDetected::Instance ? GroundDetected::Instance->SkidMarkMaterials()
                                        : std::vector<MaterialPtr>{};
    };
    skids->surfaceIndexHook = [](const WheelController& w) {
        return GroundDetected::Instance ? GroundDetected::Instance->GetGroundIndexData(w) : -1;
    };
    skids->defaultMaterial = Mat("SkidMarks", "SkidMarks", Color(0.1f, 0.1f, 0.1f, 0.8f), 0, 0);

    Splash(root, f, look, g.splash, true);
    Splash(root, f, look, g.splash, false);
}

}  // namespace content

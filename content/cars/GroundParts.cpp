/*
 * Loads ground figures for a car from JSON and uses them to fit wheels, tuning limits, water
 * triggers and skid marks to a car's root object. FitGroundParts is the entry: it asks
 * GroundPartsFor for the figures, which reads the file and hands the text to ParseGroundParts,
 * where Read runs once for the shared figures and once more for the car's own entry. LookFor then
 * turns the figures into meshes and materials. Figures and looks are both kept in static maps
 * keyed by car name, so later copies of a car reuse them and a changed file has no effect while
 * the program runs.
 */
#include "content/cars/GroundParts.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "content/Content.h"
#include "content/cars/CarMeshes.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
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
#include "game/terrain/SkidmarksManager.h"
#include "game/terrain/WaterCollider.h"
#include "game/vehicle/CarBuilder.h"
#include "game/vehicle/PressureSystem.h"
#include "game/vehicle/WheelBlur.h"
#include "game/vehicle/WheelMaterial.h"
#include "game/vehicle/WheelSetSystem.h"

namespace content {

namespace {

using namespace engine;

// The tyre package's radius is set as 0.29 of the behaviour's start radius times the size: this makes it
// the mesh's own radius (the tyre meshes are in metres).
constexpr float kTyreRadiusShare = 0.29f;

using engine::DataValue;

// Reads the figures of j into g. The file's top level must give every figure; a car's entry (shared
// false) gives only those it changes.
void Read(const DataValue& j, GroundPartFigures& g, bool shared) {
    if (!j.IsObject()) j.Expected("an object of ground figures");
    // The three helpers share one rule: with shared true the key must be present, otherwise the
    // value already in out serves as the default. So g must hold the shared figures before Read is
    // called with shared false.
    auto number = [shared](const DataValue& v, const char* key, float lo, float hi, float& out) {
        out = shared ? v.Number(key, lo, hi) : v.Number(key, lo, hi, out);
    };
    auto whole = [shared](const DataValue& v, const char* key, int lo, int hi, int& out) {
        out = shared ? v.Integer(key, lo, hi) : v.Integer(key, lo, hi, out);
    };
    // Reads a two-item list whose items are bounded separately. Their order is not checked, so
    // slider 0 may hold the larger number. An absent key leaves out as it was.
    auto range = [shared](const DataValue& v, const char* key, float lo, float hi,
                          std::array<float, 2>& out) {
        auto r = shared ? std::optional<DataValue>(v.Get(key)) : v.Find(key);
        if (!r) return;
        // The indexing on the next line relies on Expected not returning.
        if (!r->IsList() || r->Items().size() != 2) r->Expected("[slider 0, slider 1]");
        out = {r->Items()[0].AsNumber(lo, hi), r->Items()[1].AsNumber(lo, hi)};
    };
    // An own entry may leave out the whole group, and then all the tuning figures stay shared. If
    // it gives the group, each key inside is still optional.
    if (auto t = shared ? std::optional<DataValue>(j.Object("tuning")) : j.Find("tuning")) {
        if (!t->IsObject()) t->Expected("an object");
        range(*t, "track", -0.5f, 0.5f, g.track);
        range(*t, "base", -0.5f, 0.5f, g.base);
        range(*t, "size", 0.5f, 2, g.size);
        range(*t, "width", 0.5f, 2.5f, g.width);
        range(*t, "travel", 0.2f, 3, g.travel);
        range(*t, "stiffness", 0.2f, 4, g.stiffness);
        number(*t, "longDistance", 0, 1, g.longDistance);
        number(*t, "tyreRadius", 0.1f, 10, g.tyreRadius);
        number(*t, "tyreRayLength", 0.1f, 10, g.tyreRayLength);
    }
    if (auto t = shared ? std::optional<DataValue>(j.Get("tyres")) : j.Find("tyres")) {
        // A car's own list replaces the shared one whole and is not merged by name. With four
        // shared tyres and an entry that lists two, the car has two, and defaultTyre counts within
        // those two.
        g.tyres.clear();
        for (const DataValue& c : t->Items(1)) {
            TyreChoiceFigures tyre;
            tyre.name = c.Text("name");
            // A tyre without lugs is a plain road tyre.
            tyre.lugs = c.Integer("lugs", 0, 64, 0);
            tyre.depth = c.Number("depth", 0, 0.3f, 0);
            tyre.color = c.Get("color").AsRgb();
            tyre.gloss = c.Number("gloss", 0, 1);
            g.tyres.push_back(tyre);
        }
    }
    if (auto r = shared ? std::optional<DataValue>(j.Get("rims")) : j.Find("rims")) {
        g.rims.clear();
        for (const DataValue& c : r->Items(1)) {
            RimChoiceFigures rim;
            rim.name = c.Text("name");
            rim.size = c.Number("size", 0.2f, 0.95f);
            rim.spokes = c.Integer("spokes", 3, 64);
            rim.color = c.Get("color").AsRgb();
            rim.metallic = c.Number("metallic", 0, 1);
            g.rims.push_back(rim);
        }
    }
    whole(j, "defaultTyre", 0, 63, g.defaultTyre);
    whole(j, "defaultRim", 0, 63, g.defaultRim);
    whole(j, "splash", 0, 1000, g.splash);
    // Checked after both the lists and the defaults are in, because an own entry can change either
    // alone. If the shared default is 3 and the car lists just two tyres, 3 >= 2 fails, and the
    // error points at "tyres" since the entry has no "defaultTyre". An empty list fails as well,
    // as even index 0 is too high.
    if (g.defaultTyre >= int(g.tyres.size()))
        (j.Has("defaultTyre") ? j.Get("defaultTyre") : j.Get("tyres"))
            .Expected("the index of one of the tyres");
    if (g.defaultRim >= int(g.rims.size()))
        (j.Has("defaultRim") ? j.Get("defaultRim") : j.Get("rims")).Expected("the index of one of the rims");
}

// Makes a new material on each call; sharing comes from the caller keeping the pointer, as
// WheelLook does.
MaterialPtr Mat(const std::string& shader, const std::string& name, const Color& c, float metallic,
                float gloss, MaterialKind kind = MaterialKind::Opaque) {
    auto m = std::make_shared<Material>(shader, kind);
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// Meshes and materials of one car's wheels, made on its first build and shared by every copy.
struct WheelLook {
    // Both lists run in the same order as the figures' tyres and rims, so defaultTyre and
    // defaultRim index them directly.
    std::vector<Vardo::MeshMatObj> tyres, rims;
    MeshPtr disc;
    MaterialPtr discMat, blurMat, splashMat;
};

// The key is the car name alone: on a second call with the same name, the other figures in f and g
// are not looked at. The returned reference stays good when more cars are added, since std::map
// does not move its entries.
const WheelLook& LookFor(const CarFigures& f, const GroundPartFigures& g) {
    static std::map<std::string, WheelLook> looks;
    auto it = looks.find(f.name);
    if (it != looks.end()) return it->second;
    WheelLook look;
    for (const TyreChoiceFigures& t : g.tyres) {
        Vardo::MeshMatObj choice;
        // The tyre's bead sits inside the smallest rim's lip.
        float bead = f.wheelRadius * 0.6f;
        // One bead radius serves all the tyres, so that any tyre can go with any rim. With a wheel
        // radius of 0.4 it starts at 0.24; a rim of size 0.55 gives 0.4 * 0.55 * 0.95 = 0.209 and
        // lowers it, while a rim of size 0.7 gives 0.266 and leaves it at 0.24.
        for (const RimChoiceFigures& r : g.rims) bead = std::min(bead, f.wheelRadius * r.size * 0.95f);
        choice.mesh = Tyre(f.wheelRadius, f.wheelWidth, bead, t.lugs, t.depth);
        choice.mesh->name = t.name;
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
        choice.mesh = Rim(f.wheelRadius * r.size, f.wheelWidth, r.spokes);
        choice.mesh->name = r.name;
        choice.material = Mat("Standard", f.name + "_" + r.name, r.color, r.metallic, 0.7f);
        look.rims.push_back(choice);
    }
    look.disc = Cylinder(f.wheelRadius * 0.5f, 0.025f, 20);
    look.discMat = Mat("Standard", f.name + "_Disc", Color(0.45f, 0.44f, 0.42f, 1), 0.9f, 0.5f);
    look.blurMat = Mat("WheelBlur", f.name + "_Blur", Color(0.1f, 0.1f, 0.1f, 0.6f), 0, 0);
    look.splashMat = Mat("Particles", "Splash", Color(0.95f, 0.97f, 1.0f, 0.9f), 0, 0, MaterialKind::Particle);
    return looks.emplace(f.name, std::move(look)).first->second;
}

// The position is in the parent's local space.
GameObject* Child(GameObject* parent, const std::string& name, const Vector3& at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    g->transform()->SetLocalPosition(at);
    return g;
}

// The mesh may be null: the blur object is given none when there are no tyres.
GameObject* Shown(GameObject* parent, const std::string& name, const Vector3& at, const MeshPtr& mesh,
                  const MaterialPtr& mat) {
    GameObject* g = Child(parent, name, at);
    g->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    return g;
}

// A trigger box at one end of the body that splashes when it enters or leaves water.
void Splash(GameObject* root, const CarFigures& f, const WheelLook& look, int strength, bool front) {
    // For a body 4.2 long the centre lies at z = 1.9 or -1.9. The box is 0.5 deep, so it reaches
    // to 2.15, just past the body's end at 2.1, and meets the water slightly before the body does.
    GameObject* g = Child(root, front ? "FrontSplash" : "RearSplash",
                          {0, f.groundClearance + 0.15f, (front ? 1 : -1) * (f.length / 2 - 0.2f)});
    // Only the front box gets a tag; the rear one keeps whatever tag a new object has.
    if (front) g->tag = "Front_Body";
    auto* box = g->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({f.width, 0.4f, 0.5f});
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main().startSize = 0.18f;
    ps->main().startLifetime = 0.9f;
    ps->main().startSpeed = 3.5f;
    ps->main().maxParticles = 400;
    // In world space the drops stay where they were thrown while the car drives on.
    ps->main().worldSpace = true;
    // The system emits nothing by itself; ColliderPartical is handed the system and the particle
    // count for its bursts.
    ps->emission().enabled = false;
    ps->material = look.splashMat;
    auto* splash = g->AddComponent<ColliderPartical>();
    splash->waterpartical = ps;
    splash->particalEmit = strength;
}

// What water surfaces see of the car: a trigger round each wheel (its tag says front or back) and the
// probe that rides at the bow, or at the tail when reversing.
void WaterParts(GameObject* root, const CarFigures& f, WheelController* const (&wheels)[4]) {
    for (int i = 0; i < 4; ++i) {
        // Hung on the wheel's visual, not the root, so that the trigger follows the wheel as it
        // moves.
        GameObject* contact = Child(wheels[i]->visual.get(), "WaterContact", Vector3::zero());
        // Relies on the caller's order, with the first axle's two wheels at 0 and 1.
        contact->tag = i < 2 ? "Front_Wheel" : "Back_Wheel";
        auto* sphere = contact->AddComponent<SphereCollider>();
        sphere->SetIsTrigger(true);
        sphere->SetRadius(f.wheelRadius);
    }
    GameObject* points = Child(root, "WaterPoints", Vector3::zero());
    auto* cp = root->AddComponent<ColliderPoints>();
    cp->Forward = Child(points, "Forward", {0, f.groundClearance, f.length / 2})->transform();
    cp->Reverse = Child(points, "Reverse", {0, f.groundClearance, -f.length / 2})->transform();
    // Starts at the same spot as the Forward point, because WaterPoints sits at the root's origin.
    GameObject* probe = Child(root, "WaterProbe", {0, f.groundClearance, f.length / 2});
    probe->tag = "WaterCollider";
    auto* box = probe->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({0.5f, 0.6f, 0.5f});
    probe->AddComponent<WaterCollider>()->Target = cp;
}

}  // namespace

// Callers must test valid before using the result: if the shared figures fail part way, those read
// so far are still in the returned struct.
GroundPartFigures ParseGroundParts(const std::string& text, const std::string& car, const std::string& source,
                                   std::vector<std::string>& errors) {
    GroundPartFigures g;
    engine::CollectDataErrors(errors, [&] {
        const engine::DataFile file = engine::DataFile::Parse(text, source);
        const DataValue root = file.root();
        Read(root, g, true);
        // Set as soon as the shared figures are complete, so that a fault found later in the car's
        // entry does not cost the car its ground parts.
        g.valid = true;
        auto cars = root.Find("cars");
        if (!cars) return;
        if (auto own = cars->Find(car)) {
            // A broken entry leaves the car with the shared figures.
            GroundPartFigures withOwn = g;
            // Read writes into its target as it goes, hence the copy. An entry with a good "track"
            // but a "defaultRim" out of range would otherwise leave the new track mixed in with
            // the shared figures. The inner collector also keeps such a fault from ending the
            // outer one.
            if (engine::CollectDataErrors(errors, [&] { Read(*own, withOwn, false); })) g = withOwn;
        }
    });
    return g;
}

// A failed read is cached too, so its errors are logged once per car and not on every build.
GroundPartFigures GroundPartsFor(const std::string& car) {
    static std::map<std::string, GroundPartFigures> cache;
    if (auto it = cache.find(car); it != cache.end()) return it->second;
    const std::string path = ContentDir() + "/cars/wheels.json";
    std::vector<std::string> errors;
    GroundPartFigures g;
    if (auto text = engine::ReadTextFile(path))
        g = ParseGroundParts(*text, car, path, errors);
    else
        errors.push_back(engine::DataError(path, "", "cannot be read").what());
    for (const std::string& e : errors) Debug::LogError(e);
    return cache.emplace(car, g).first->second;
}

// Every early return comes before the first change to root, so a car that cannot be fitted is left
// as it was. Call it once per root, as nothing here looks for parts from an earlier call. Axles
// beyond the second are ignored.
void FitGroundParts(GameObject* root, const CarFigures& f) {
    auto* vc = root->GetComponent<VehicleController>();
    if (!vc || vc->axles.size() < 2) return;
    const GroundPartFigures g = GroundPartsFor(f.name);
    // Without the file's figures the car keeps its plain wheels (the file's fault is in the log).
    if (!g.valid) return;
    const WheelLook& look = LookFor(f, g);
    // This order, first axle left and right, then second axle left and right, is the one that all
    // the arrays below and WaterParts depend on.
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
    // A part that is absent or has no renderer is skipped, so a car without a cover or bumpers
    // needs no special case.
    for (const char* part : {"Body", "Body/Trim", "Body/Bumpers", "Body/Cover", "Cabin"})
        if (Transform* t = root->transform()->Find(part))
            if (auto* r = t->gameObject()->GetComponent<MeshRenderer>()) dirt->meshRenderer.emplace_back(r);
    root->AddComponent<MudParticleSystem>()->vc = vc;

    Vardo::CarBuilder_Wheels& cw = builder->CarWheels;
    // These tables of pointers to named fields let one loop fill them all. Index i must mean the
    // same wheel in each table, or a disc or spring setting ends up on the wrong corner.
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
            // Entries are added only for wheels that have a "Tyre", so positions in this list
            // match the wheel index only when all four have one. The same goes for RimMain.
            wheelSet->WheelMain.emplace_back(tyreT->gameObject());
            if (auto* r = tyreT->gameObject()->GetComponent<MeshRenderer>())
                tyreRenderers->tiremesh.emplace_back(r);
        }
        if (rimT) wheelSet->RimMain.emplace_back(rimT->gameObject());
        // Takes the first tyre's mesh whatever the default is; all the choices are built with the
        // same radius, width and bead.
        GameObject* blur = Shown(visual, "Blur", Vector3::zero(),
                                 look.tyres.empty() ? nullptr : look.tyres[0].mesh, look.blurMat);
        blur->AddComponent<WheelBlur>()->WC = w;
        w->gameObject()->AddComponent<DeformHitDetect>();
    }
    // From here on, item 0 of each pair becomes the minimum and item 1 the maximum, which are the
    // two ends of that tuning slider.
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
    // With a wheel radius of 0.35 and a tyreRadius of 1 this gives about 1.207, and 0.29 of that
    // is 0.35 again. So tyreRadius is a multiple of the mesh's radius, and 1 matches it.
    r.defaultRadius = f.wheelRadius * g.tyreRadius / kTyreRadiusShare;
    // Measured in wheel radii and not divided by the share: 1.2 on a 0.35 wheel gives 0.42.
    r.defaultRayLength = f.wheelRadius * g.tyreRayLength;
    SpringSetting& s = builder->springSetting;
    s.minSpringLong = g.travel[0];
    s.maxSpringLong = g.travel[1];
    s.minSpringForce = g.stiffness[0];
    s.maxSpringForce = g.stiffness[1];

    // The spare wheel is the car's own tyre and rim as it leaves the factory.
    if (Transform* spare = root->transform()->Find("SpareWheel")) {
        // Indexed without a check here, because Read has already refused defaults that lie outside
        // the lists.
        const Vardo::MeshMatObj& tyre = look.tyres[std::size_t(g.defaultTyre)];
        const Vardo::MeshMatObj& rim = look.rims[std::size_t(g.defaultRim)];
        for (auto [part, choice] : {std::pair{"Tyre", &tyre}, std::pair{"Rim", &rim}})
            if (Transform* t = spare->Find(part)) {
                // The spare takes the plain material, not the soft one.
                t->gameObject()->AddComponent<MeshFilter>()->SetSharedMesh(choice->mesh);
                t->gameObject()->AddComponent<MeshRenderer>()->SetSharedMaterial(choice->material);
            }
    }
    // Every copy of the car gets the same mesh and material objects, so changing one of these
    // materials in place shows on all of them.
    wheelSet->WheelList = look.tyres;
    wheelSet->RimList = look.rims;
    wheelSet->DefaultWheelIndex = g.defaultTyre;
    wheelSet->DefaultRimIndex = g.defaultRim;

    // Skid marks take their materials from the map's surfaces, in the surfaces' order.
    auto* skids = root->AddComponent<SkidmarkGenerator>();
    // Both hooks look up GroundDetected when they are called, not now, so a car can be fitted
    // before any map is there. Without one they give an empty list and -1. The index from the
    // second hook counts within the list from the first.
    skids->materialsHook = [] {
        return GroundDetected::Instance ? GroundDetected::Instance->SkidMarkMaterials()
                                        : std::vector<MaterialPtr>{};
    };
    skids->surfaceIndexHook = [](const WheelController& w) {
        return GroundDetected::Instance ? GroundDetected::Instance->GetGroundIndexData(w) : -1;
    };
    skids->defaultMaterial = Mat("SkidMarks", "SkidMarks", Color(0.1f, 0.1f, 0.1f, 0.8f), 0, 0, MaterialKind::Track);
    // Every wheel on the ground lays a track in the colour of the surface under it.
    auto* tracks = root->AddComponent<SkidmarksManager>();
    for (WheelController* w : wheels) tracks->Wheels.emplace_back(w);

    Splash(root, f, look, g.splash, true);
    Splash(root, f, look, g.splash, false);
    WaterParts(root, f, wheels);
}

}  // namespace content

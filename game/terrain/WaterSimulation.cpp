/*
 * Turns a car's contact with water into brush zones for a surface's texture. On river surfaces the
 * trigger callbacks only record which parts are inside and whether the probe is, and Update builds
 * the zone list from that each frame. The simple surface draws straight from its trigger callback,
 * and a puddle stamps once on entry and once on exit. Rivers and puddles also share the water flag
 * and level in GroundDetected, which CarInWater reads together with the count of active rivers.
 */
#include "game/terrain/WaterSimulation.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "game/cameras/CameraRigiBody.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/GroundDetected.h"

using namespace engine;

namespace water {

Vector2 TextureCoordinates(const Vector3& point, const Vector3& surfacePos, const Vector2& worldSize) {
    // Measures from the surface's minimum corner, taking surfacePos as its middle. For a 10 m
    // surface at x 0, a point at x 2 is 7 m from the corner at -5, so 7 / 5 * 0.5 = 0.7. The small
    // floor prevents division by zero on a flat box.
    float hx = std::max(worldSize.x * 0.5f, 1e-6f), hz = std::max(worldSize.y * 0.5f, 1e-6f);
    return {std::fabs(surfacePos.x - worldSize.x * 0.5f - point.x) / hx * 0.5f,
            std::fabs(surfacePos.z - worldSize.y * 0.5f - point.z) / hz * 0.5f};
}

Vector2 BoxWorldSize(const Component& surface) {
    const auto* box = surface.GetComponent<BoxCollider>();
    if (!box) return {1, 1};
    Vector3 s = box->bounds().size();
    return {s.x, s.z};
}

UpdateZone IdleZone() {
    UpdateZone z;
    z.needSwap = true;
    return z;
}

bool CarInWater() {
    // The river count covers the time when the probe is in but no body part is; the flag covers
    // puddles and parts still in the water.
    return WaterSimulation_V3::ActiveCount() > 0 || (GroundDetected::Instance && GroundDetected::Instance->water);
}

}  // namespace water

namespace {

bool IsPart(const std::string& tag) {
    return tag == "Front_Body" || tag == "Back_Wheel" || tag == "Front_Wheel";
}

VehicleController* SceneCar() {
    if (!SceneCarLoader::Instance || !SceneCarLoader::Instance->LOADED_CAR) return nullptr;
    return SceneCarLoader::Instance->LOADED_CAR->GetComponentInChildren<VehicleController>(true);
}

}  // namespace

// ---------------------------------------------------------------- river surfaces

void WaterSimulation_V3::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) {
        if (car) vc = car->GetComponentInChildren<VehicleController>(true);
    });
    Listen(CameraRigiBody::OnCamera, [this](bool on) { fpsCameraActive = on; });
    // The car may have been ready before this surface was enabled, in which case the event has
    // already passed.
    if (!vc) vc = SceneCar();
}

void WaterSimulation_V3::OnDisable() {
    StopListening();
    // Goes through SetActive so that the shared count drops too. A surface disabled with the probe
    // inside would otherwise keep CarInWater true.
    SetActive(false);
    if (texture) texture->SetUpdateZones({SetClickZone({0.5f, 0.5f}, *transform(), 0, {1, 1})});
}

void WaterSimulation_V3::SetActive(bool on) {
    // Counts only real changes, so a repeated enter or exit cannot push the shared count off.
    if (on != active) activeCount_ += on ? 1 : -1;
    active = on;
}

UpdateZone WaterSimulation_V3::SetClickZone(Vector2 vec, const Transform& waterCollider, int index,
                                            Vector2 brushSize) const {
    UpdateZone z;
    // The horizontal coordinate is mirrored: 0.7 across the surface becomes a zone centre at 0.3.
    z.updateZoneCenter = {1 - vec.x, vec.y, 0};
    z.updateZoneSize = {brushSize.x, brushSize.y, 0};
    // The part's heading relative to the surface, turned by half a circle. A wheel at 90 degrees
    // on a surface at 30 gives 90 + 180 - 30 = 240.
    z.rotation = waterCollider.eulerAngles().y + 180 - std::fmod(transform()->eulerAngles().y, 360.0f);
    z.passIndex = index;
    z.needSwap = true;
    return z;
}

void WaterSimulation_V3::OnTriggerEnter(Collider& other) {
    GameObject* g = other.gameObject();
    // Only the probe switches the surface on. The body and wheels are just remembered, and Update
    // draws them while the surface is active.
    if (g->tag == "WaterCollider") SetActive(true);
    else if (g->tag == "Front_Body") frontBody = g;
    else if (g->tag == "Back_Wheel") backWheel = g;
    else if (g->tag == "Front_Wheel") frontWheel = g;
}

void WaterSimulation_V3::OnTriggerExit(Collider& other) {
    GameObject* g = other.gameObject();
    if (g->tag == "WaterCollider") {
        SetActive(false);
        if (texture) texture->SetUpdateZones({SetClickZone({0.5f, 0.5f}, *transform(), 0, {1, 1})});
    } else if (g->tag == "Front_Body") {
        frontBody = nullptr;
    } else if (g->tag == "Back_Wheel") {
        backWheel = nullptr;
    } else if (g->tag == "Front_Wheel") {
        frontWheel = nullptr;
    }
    // Driving out forwards the probe at the bow leaves first; without this the flag would stay set on
    // dry land with the back wheels' last value. Once the last part is out the car is out of the water.
    if (!active && IsPart(g->tag) && WritesWater() && groundDetected && !frontBody && !backWheel && !frontWheel)
        groundDetected->water = false;
}

void WaterSimulation_V3::Update() {
    // Set up on the first update, before the active check, so the texture is ready even if the car
    // comes much later.
    if (!started_) {
        started_ = true;
        groundDetected = GroundDetected::Instance;
        if (texture) texture->Initialize();
        clickzone.clear();
        FirstFrame();
    }
    if (!active) return;
    Vector2 k = BrushScale();
    Vector2 world = water::BoxWorldSize(*this);
    Vector3 at = transform()->position();
    auto coords = [&](GameObject* g) { return water::TextureCoordinates(g->transform()->position(), at, world); };
    auto scaled = [&](Vector2 b) { return Vector2(b.x * k.x, b.y * k.y); };
    clickzone.clear();
    // Each frame's list starts with one full-size zone for pass 0, and the brushes of the car
    // parts follow it.
    clickzone.push_back(SetClickZone({0.5f, 0.5f}, *transform(), 0, {1, 1}));
    // The body takes precedence: while it is in the water the front wheel draws no brush of its
    // own. The back wheel is handled separately and can join either.
    if (GameObject* body = frontBody.get())
        clickzone.push_back(SetClickZone(coords(body), *body->transform(), 3, scaled(frontBodyBrushSize)));
    else if (GameObject* wheel = frontWheel.get())
        clickzone.push_back(SetClickZone(coords(wheel), *wheel->transform(), 1, scaled(frontWheelBrushSize)));
    if (GameObject* back = backWheel.get())
        clickzone.push_back(SetClickZone(coords(back), *back->transform(), 2, scaled(backWheelBrushSize)));
    if (WritesWater() && groundDetected) {
        groundDetected->water = frontBody || backWheel || frontWheel;
        // The level is written only while a part is in the water, so leaving keeps the last one.
        if (groundDetected->water) groundDetected->waterLevel = at.y;
    }
    if (texture) texture->SetUpdateZones(clickzone);
    if (!vc) vc = SceneCar();
    // Without a car the speed counts as 0, so the material does not keep an old value.
    if (rendermat) rendermat->SetFloat("_Speed", (vc ? vc->speedKmh() : 0.0f) * speedX);
}

Vector2 WaterSimulation_V4::BrushScale() {
    Vector3 s = transform()->lossyScale();
    // The brush shrinks as the surface grows: a scale of 140 gives 0.5 and a scale of 35 gives 2.
    // The absolute value accepts mirrored surfaces and the floor avoids division by zero.
    Vector2 k{70 / std::max(std::fabs(s.x), 1e-6f), 70 / std::max(std::fabs(s.z), 1e-6f)};
    if (auto* r = GetComponent<Renderer>(); r && r->sharedMaterial()) r->sharedMaterial()->SetFloat("Scale", k.x);
    if (rendermat) rendermat->SetFloat("Scale", k.x);
    return k;
}

// ---------------------------------------------------------------- the simple surface

void WaterSimulation::OnEnable() {
    Listen(CameraRigiBody::OnCamera, [this](bool on) { fpsCameraActive = on; });
}

void WaterSimulation::Update() {
    if (started_) return;
    started_ = true;
    if (texture) texture->Initialize();
}

void WaterSimulation::OnTriggerStay(Collider& other) {
    if (!other.CompareTag("Water") || fpsCameraActive || !texture) return;
    Transform* t = other.transform();
    // The brush is drawn 3.5 units ahead of the touching object's origin, along its forward
    // direction.
    Vector3 point = t->position() + t->forward() * 3.5f;
    UvPoint = water::TextureCoordinates(point, transform()->position(), water::BoxWorldSize(*this));
    UpdateZone brush = water::IdleZone();
    brush.updateZoneCenter = {1 - UvPoint.x, UvPoint.y, 0};
    brush.updateZoneSize = {brushSize, brushSize, 0};
    brush.passIndex = 1;
    texture->SetUpdateZones({water::IdleZone(), brush});
}

// ---------------------------------------------------------------- puddles

void WaterSmall::Update() {
    if (!started_) {
        started_ = true;
        groundDetected = GroundDetected::Instance;
        // A texture that already exists is not initialised a second time.
        if (texture && !texture->IsCreated()) texture->Initialize();
    }
    // Idle zones keep the texture updating while the probe is inside. They pause while play is
    // set, since they would replace the zone that Stamp has just handed over.
    if (active && !play && texture) texture->SetUpdateZones({water::IdleZone()});
}

void WaterSmall::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("Car")) {
        play = true;
        if (groundDetected) {
            groundDetected->water = true;
            groundDetected->waterLevel = transform()->position().y;
        }
        Stamp(other.transform()->position());
    } else if (other.CompareTag("WaterCollider")) {
        active = true;
    }
}

void WaterSmall::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Car")) {
        // Leaving stamps as well, so play is raised again to hold Update back for this second
        // splash.
        play = true;
        if (groundDetected) groundDetected->water = false;
        Stamp(other.transform()->position());
    } else if (other.CompareTag("WaterCollider")) {
        active = false;
    }
}

void WaterSmall::Stamp(const Vector3& carPos) {
    if (texture) {
        Vector2 uv = water::TextureCoordinates(carPos, transform()->position(), water::BoxWorldSize(*this));
        UpdateZone z = water::IdleZone();
        z.updateZoneCenter = {1 - uv.x, uv.y, 0};
        z.updateZoneSize = {brushSize.x, brushSize.y, 0};
        z.passIndex = 1;
        texture->SetUpdateZones({z});
    }
    // Scheduled even without a texture, because both callers have raised play before coming here.
    Invoke("PlayFalse", 0.02f, &WaterSmall::PlayFalse);
}

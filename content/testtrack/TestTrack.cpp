#include "content/testtrack/TestTrack.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/tyres/Tyres.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"

namespace content {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using nlohmann::json;

namespace {

bool LoadCars(json& out, std::string* error) {
    std::string path = ContentDir() + "/testtrack/cars.json";
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    out = json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        if (error) *error = path + " is not a JSON object";
        return false;
    }
    return true;
}

Vector3 Vec(const json& j, Vector3 fallback = {}) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

GameObject* Build(const std::string& name, const json& c, const Vector3& position,
                  const Quaternion& rotation) {
    const json& wj = c.at("wheel");
    const float mass = c.at("mass").get<float>();
    const float radius = wj.at("radius").get<float>();
    const float springLength = wj.at("springLength").get<float>();
    const float springForce = wj.at("springForce").get<float>();
    const float mountHeight = c.value("mountHeight", -0.1f);
    // Ride height at rest: each spring carries a quarter of the weight.
    const float sag = mass * 9.81f / 4 / (springForce / springLength);
    const float rootHeight = radius + springLength - sag - mountHeight;

    engine::Engine::Current().BeginConstruction();
    GameObject* root = GameObject::Create(name);
    root->tag = "Car";
    root->transform()->SetPositionAndRotation(position + rotation * Vector3(0, rootHeight, 0), rotation);

    GameObject* body = GameObject::Create("Body");
    body->tag = "Car";
    body->transform()->SetParent(root->transform(), false);
    auto* box = body->AddComponent<engine::BoxCollider>();
    box->SetSize(Vec(c.at("body").at("size"), {1.8f, 1.2f, 4.2f}));
    box->SetCenter(Vec(c.at("body").value("center", json()), {}));

    auto* rb = root->AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    rb->SetCenterOfMass(Vec(c.value("centerOfMass", json()), {}));
    rb->SetMaxAngularVelocity(20);

    auto* vc = root->AddComponent<engine::VehicleController>();
    const json& ej = c.at("engine");
    vc->engine.minRPM = ej.at("minRPM").get<float>();
    vc->engine.maxRPM = ej.at("maxRPM").get<float>();
    vc->engine.maxPower = ej.at("maxPower").get<float>();
    vc->engine.inertia = ej.value("inertia", vc->engine.inertia);
    vc->engine.frictionTorque = ej.value("friction", vc->engine.frictionTorque);
    vc->engine.fuelTankCapacity = ej.value("fuelTank", vc->engine.fuelTankCapacity);
    vc->engine.forcedInduction.useForcedInduction = ej.value("forcedInduction", false);
    vc->engine.forcedInduction.maxPowerGainMultiplier = ej.value("powerGain", 1.3f);
    if (ej.contains("curve")) {
        engine::AnimationCurve curve;
        for (const json& k : ej.at("curve")) curve.AddKey(k.at(0).get<float>(), k.at(1).get<float>());
        for (int i = 0; i < curve.length(); ++i) curve.SmoothTangents(i);
        vc->engine.powerCurve = curve;
    }
    const json& tj = c.at("transmission");
    vc->transmission.forwardGears = tj.at("gears").get<std::vector<float>>();
    vc->transmission.reverseGears = tj.at("reverse").get<std::vector<float>>();
    vc->transmission.finalGearRatio = tj.at("final").get<float>();
    vc->transmission.shiftUpRPM = tj.at("shiftUpRPM").get<float>();
    vc->transmission.shiftDownRPM = tj.at("shiftDownRPM").get<float>();
    vc->transmission.clutchEngagementRPM = tj.at("clutchRPM").get<float>();
    vc->clutch.maxTorque = c.value("clutchTorque", vc->clutch.maxTorque);
    vc->brakes.maxTorque = c.value("brakeTorque", vc->brakes.maxTorque);
    vc->dragCoefficient = c.value("dragCoefficient", vc->dragCoefficient);
    vc->frontalArea = c.value("frontalArea", vc->frontalArea);
    vc->steering.maxSteerAngle = c.value("maxSteerAngle", vc->steering.maxSteerAngle);
    vc->trailer.localPosition = Vec(c.value("hitch", json()), vc->trailer.localPosition);

    const float halfBase = c.at("wheelbase").get<float>() / 2;
    const float halfTrack = c.at("track").get<float>() / 2;
    const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    engine::WheelController* wheels[4];
    for (int i = 0; i < 4; ++i) {
        GameObject* g = GameObject::Create(names[i]);
        g->transform()->SetParent(root->transform(), false);
        g->transform()->SetLocalPosition(
            {i % 2 ? halfTrack : -halfTrack, mountHeight, i < 2 ? halfBase : -halfBase});
        auto* w = g->AddComponent<engine::WheelController>();
        w->radius = radius;
        w->tyreWidth = wj.value("tyreWidth", w->tyreWidth);
        w->mass = wj.value("mass", w->mass);
        w->spring.maxLength = springLength;
        w->spring.maxForce = springForce;
        w->damper.bumpRate = wj.value("bump", w->damper.bumpRate);
        w->damper.reboundRate = wj.value("rebound", w->damper.reboundRate);
        GameObject* mesh = GameObject::Create(std::string(names[i]) + "Mesh");
        mesh->transform()->SetParent(g->transform(), false);
        w->visual = mesh;
        wheels[i] = w;
    }
    const json& axles = c.at("axles");
    for (int a = 0; a < 2; ++a) {
        engine::Axle axle;
        const json& aj = axles.at(a);
        axle.powerCoefficient = aj.value("power", 1.0f);
        axle.brakeCoefficient = aj.value("brake", 1.0f);
        axle.handbrakeCoefficient = aj.value("handbrake", 0.0f);
        axle.steerCoefficient = aj.value("steer", 0.0f);
        axle.leftWheel = wheels[2 * a];
        axle.rightWheel = wheels[2 * a + 1];
        vc->axles.push_back(axle);
    }
    root->AddComponent<engine::TyreVehicle>();
    engine::Engine::Current().EndConstruction();
    return root;
}

}  // namespace

std::vector<std::string> TestCarNames() {
    json cars;
    std::vector<std::string> out;
    if (!LoadCars(cars, nullptr)) return out;
    for (auto it = cars.begin(); it != cars.end(); ++it)
        if (!it.key().empty() && it.key()[0] != '_') out.push_back(it.key());
    return out;
}

GameObject* BuildTestCar(const std::string& name, const Vector3& position, const Quaternion& rotation,
                         std::string* error) {
    json cars;
    if (!LoadCars(cars, error)) return nullptr;
    if (name.empty() || name[0] == '_' || !cars.contains(name) || !cars[name].is_object()) {
        if (error) *error = "no built-in car named \"" + name + "\"";
        return nullptr;
    }
    try {
        return Build(name, cars[name], position, rotation);
    } catch (const json::exception& e) {
        engine::Engine::Current().EndConstruction();
        if (error) *error = "car \"" + name + "\": " + e.what();
        return nullptr;
    }
}

float TestCarLowRange(const std::string& name) {
    json cars;
    if (!LoadCars(cars, nullptr) || !cars.contains(name) || !cars[name].is_object()) return 2.5f;
    const json& t = cars[name].value("transmission", json::object());
    return t.is_object() ? t.value("lowRange", 2.5f) : 2.5f;
}

GameObject* SpawnCar(const std::string& name, const Vector3& position, const Quaternion& rotation,
                     std::string* error) {
    if (const engine::Template* t = engine::Resources::Load("CARS/" + name)) {
        GameObject* car = engine::Instantiate(*t, position, rotation);
        if (car && car->GetComponentInChildren<engine::VehicleController>(true)) return car;
        if (error) *error = "template CARS/" + name + " has no vehicle controller";
        return nullptr;
    }
    return BuildTestCar(name, position, rotation, error);
}

namespace {

// A static quad (two triangles) through four corners given anticlockwise seen from above. The ground is
// built from triangles rather than boxes: ray casts against triangles are exact.
GameObject* Quad(const char* name, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->SetVertices({a, b, c, d});
    mesh->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    GameObject* g = GameObject::Create(name);
    g->tag = "Terrain";
    g->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
    return g;
}

}  // namespace

GameObject* BuildSlab(float x0, float x1, float z0, float z1) {
    if (x1 < x0) std::swap(x0, x1);
    if (z1 < z0) std::swap(z0, z1);
    return Quad("Slab", {x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1});
}

GameObject* BuildFlatGround(float size) {
    auto data = std::make_shared<engine::TerrainData>();
    data->SetHeightmapResolution(129);
    data->SetSize({size, 50, size});
    GameObject* g = GameObject::Create("Terrain");
    g->tag = "Terrain";
    g->transform()->SetPosition({-size / 2, 0, -size / 2});
    g->AddComponent<engine::Terrain>()->SetTerrainData(data);
    g->AddComponent<engine::TerrainCollider>()->SetTerrainData(data);
    return g;
}

GameObject* BuildRamp(const Vector3& foot, const Vector3& forward, float angleDeg, float length,
                      float width) {
    Vector3 f = Vector3(forward.x, 0, forward.z).normalized();
    Vector3 right = Vector3::Cross(Vector3::up(), f);
    float a = angleDeg * engine::Mathf::Deg2Rad;
    Vector3 along = f * std::cos(a) + Vector3::up() * std::sin(a);
    Vector3 half = right * (width / 2);
    Vector3 top = foot + along * length;
    return Quad("Ramp", foot - half, foot + half, top + half, top - half);
}

void SetSurface(engine::VehicleController& car, engine::FrictionPreset preset) {
    for (engine::WheelController* w : car.wheels()) w->activeFrictionPreset = preset;
}

}  // namespace content

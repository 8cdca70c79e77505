/*
 * Builds test cars from the figures in cars.json, and plain pieces of ground for them to drive on.
 * SpawnCar first tries a car template and, when there is none of that name, goes to BuildTestCar,
 * which loads the file, picks the entry and passes it to Build. Data errors are caught on the way
 * and come back as a null result with an optional message. The ground pieces are tagged "Terrain"
 * and made of a flat terrain or of quads with mesh colliders. SetSurface then chooses the friction
 * through the wheels, not through the ground.
 */
#include "content/testtrack/TestTrack.h"

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "content/Content.h"
#include "engine/core/DataFile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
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

using engine::DataFile;
using engine::DataValue;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// The outer limit given to the reader for figures that have no tighter range of their own.
constexpr float kBig = 1e7f;

std::string CarsPath() {
    return ContentDir() + "/testtrack/cars.json";
}

// Null with the reason when the file is missing or broken.
std::optional<DataFile> LoadCars(std::string* error) {
    try {
        return DataFile::Read(CarsPath());
    } catch (const engine::DataError& e) {
        // The message pointer may be null: TestCarNames passes none, because an empty list is
        // enough for it.
        if (error) *error = e.what();
        return std::nullopt;
    }
}

Vector3 Vec(const DataValue& j) {
    auto v = j.AsNumbers(3, -kBig, kBig);
    return {v[0], v[1], v[2]};
}

// The fallback covers a missing key. A key that is present goes through the strict reading of
// three numbers, so a malformed vector is not replaced by the fallback.
Vector3 Vec(const DataValue& j, const char* key, Vector3 fallback) {
    auto v = j.Find(key);
    return v ? Vec(*v) : fallback;
}

// The position is the point on the ground under the car, not the origin of its root object; the
// height of the root above it is worked out from the wheel and spring figures. The function lets
// DataError pass through to BuildTestCar.
GameObject* Build(const std::string& name, const DataValue& c, const Vector3& position,
                  const Quaternion& rotation) {
    const DataValue wj = c.Object("wheel");
    const float mass = c.Number("mass", 1, kBig);
    const float radius = wj.Number("radius", 0.05f, 5);
    const float springLength = wj.Number("springLength", 0.01f, 5);
    const float springForce = wj.Number("springForce", 1, kBig);
    const float mountHeight = c.Number("mountHeight", -5, 5, -0.1f);
    // Ride height at rest: each spring carries a quarter of the weight.
    const float sag = mass * 9.81f / 4 / (springForce / springLength);
    // From the ground up come the wheel radius and the spring at its resting length, which reach
    // the mount; taking off the mount's own offset gives the root. With radius 0.35, spring 0.3,
    // sag 0.029 and mount -0.1, the root sits about 0.72 above the ground, so the car starts near
    // rest and does not drop or jump.
    const float rootHeight = radius + springLength - sag - mountHeight;
    // Everything is read before anything is built, so a broken car leaves nothing behind.
    const DataValue bj = c.Object("body");
    const DataValue ej = c.Object("engine");
    const DataValue tj = c.Object("transmission");
    // Exactly two axles are asked for, since the wheel and axle loops below are fixed to a front
    // and a rear pair.
    const std::vector<DataValue> axles = c.Get("axles").Items(2, 2);
    // A list needs at least one ratio, and ratios are read as positive numbers from 0.01 to 100.
    // That holds for the reverse gears too, so they are written without a minus sign.
    auto ratios = [](const DataValue& list) {
        std::vector<float> out;
        for (const DataValue& r : list.Items(1)) out.push_back(r.AsNumber(0.01f, 100));
        return out;
    };
    const std::vector<float> forward = ratios(tj.Get("gears")), reverse = ratios(tj.Get("reverse"));
    std::optional<engine::AnimationCurve> curve;
    if (auto keys = ej.Find("curve")) {
        curve.emplace();
        for (const DataValue& k : keys->Items(1)) {
            auto xy = k.AsNumbers(2, -kBig, kBig);
            curve->AddKey(xy[0], xy[1]);
        }
        // Smoothing waits until all keys are in, because the tangent at a key depends on its
        // neighbours on both sides.
        for (int i = 0; i < curve->length(); ++i) curve->SmoothTangents(i);
    }

    engine::Engine::Current().BeginConstruction();
    GameObject* root = GameObject::Create(name);
    root->tag = "Car";
    // The lift is turned with the car, so on a slope it goes along the car's own up direction and
    // the wheels meet the surface evenly.
    root->transform()->SetPositionAndRotation(position + rotation * Vector3(0, rootHeight, 0), rotation);

    GameObject* body = GameObject::Create("Body");
    // A tag belongs to one object and is not passed down, so the child that holds the collider
    // needs it as well as the root.
    body->tag = "Car";
    body->transform()->SetParent(root->transform(), false);
    auto* box = body->AddComponent<engine::BoxCollider>();
    box->SetSize(Vec(bj.Get("size")));
    box->SetCenter(Vec(bj, "center", {}));

    auto* rb = root->AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    rb->SetCenterOfMass(Vec(c, "centerOfMass", {}));
    rb->SetMaxAngularVelocity(20);

    // What a car leaves out keeps the vehicle package's own value.
    auto* vc = root->AddComponent<engine::VehicleController>();
    vc->engine.minRPM = ej.Number("minRPM", 0, 30000);
    vc->engine.maxRPM = ej.Number("maxRPM", 0, 30000);
    vc->engine.maxPower = ej.Number("maxPower", 0, kBig);
    vc->engine.inertia = ej.Number("inertia", 0, kBig, vc->engine.inertia);
    vc->engine.frictionTorque = ej.Number("friction", 0, kBig, vc->engine.frictionTorque);
    vc->engine.fuelTankCapacity = ej.Number("fuelTank", 0, kBig, vc->engine.fuelTankCapacity);
    vc->engine.forcedInduction.useForcedInduction = ej.Flag("forcedInduction", false);
    // Here the fallback is a fixed 1.3, not the package's own value as with most figures around
    // it.
    vc->engine.forcedInduction.maxPowerGainMultiplier = ej.Number("powerGain", 0, 10, 1.3f);
    // A car without a "curve" entry keeps the power curve the controller came with.
    if (curve) vc->engine.powerCurve = *curve;
    vc->transmission.forwardGears = forward;
    vc->transmission.reverseGears = reverse;
    vc->transmission.finalGearRatio = tj.Number("final", 0.01f, 100);
    vc->transmission.lowRange = tj.Number("lowRange", 1, 10, 1);
    vc->transmission.shiftUpRPM = tj.Number("shiftUpRPM", 0, 30000);
    vc->transmission.shiftDownRPM = tj.Number("shiftDownRPM", 0, 30000);
    vc->transmission.clutchEngagementRPM = tj.Number("clutchRPM", 0, 30000);
    vc->clutch.maxTorque = c.Number("clutchTorque", 0, kBig, vc->clutch.maxTorque);
    vc->brakes.maxTorque = c.Number("brakeTorque", 0, kBig, vc->brakes.maxTorque);
    vc->dragCoefficient = c.Number("dragCoefficient", 0, 10, vc->dragCoefficient);
    vc->frontalArea = c.Number("frontalArea", 0, 100, vc->frontalArea);
    vc->steering.maxSteerAngle = c.Number("maxSteerAngle", 0, 90, vc->steering.maxSteerAngle);
    vc->trailer.localPosition = Vec(c, "hitch", vc->trailer.localPosition);

    // Halving places the wheels evenly about the root: a wheelbase of 2.6 puts the axles at z 1.3
    // and -1.3. An uneven weight split has to come from centerOfMass instead.
    const float halfBase = c.Number("wheelbase", 0.1f, 50) / 2;
    const float halfTrack = c.Number("track", 0.1f, 10) / 2;
    const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    engine::WheelController* wheels[4];
    for (int i = 0; i < 4; ++i) {
        GameObject* g = GameObject::Create(names[i]);
        g->transform()->SetParent(root->transform(), false);
        // Odd indices are on the right and the first two are in front, in step with the names
        // above. Index 2, for example, is even and not below 2, so it goes to the left rear.
        g->transform()->SetLocalPosition(
            {i % 2 ? halfTrack : -halfTrack, mountHeight, i < 2 ? halfBase : -halfBase});
        auto* w = g->AddComponent<engine::WheelController>();
        w->radius = radius;
        w->tyreWidth = wj.Number("tyreWidth", 0.01f, 5, w->tyreWidth);
        w->mass = wj.Number("mass", 0.1f, kBig, w->mass);
        w->spring.maxLength = springLength;
        // This force and the maximum length are the same two figures the resting height was
        // computed from; changing the spring here alone would make the car spawn too high or too
        // low.
        w->spring.maxForce = springForce;
        w->damper.bumpRate = wj.Number("bump", 0, kBig, w->damper.bumpRate);
        w->damper.reboundRate = wj.Number("rebound", 0, kBig, w->damper.reboundRate);
        // The visual is an empty object, with no mesh attached here.
        GameObject* mesh = GameObject::Create(std::string(names[i]) + "Mesh");
        mesh->transform()->SetParent(g->transform(), false);
        w->visual = mesh;
        wheels[i] = w;
    }
    // Axle a takes wheels 2a and 2a + 1, so axle 1 gets wheels 2 and 3, the rear pair. This relies
    // on the order in which the wheels were made, and on the file listing the front axle first.
    for (int a = 0; a < 2; ++a) {
        engine::Axle axle;
        const DataValue& aj = axles[std::size_t(a)];
        // An axle that leaves these out is driven and braked but has no handbrake and does not
        // steer, so the steering axle must say so in the file.
        axle.powerCoefficient = aj.Number("power", 0, 10, 1.0f);
        axle.brakeCoefficient = aj.Number("brake", 0, 10, 1.0f);
        axle.handbrakeCoefficient = aj.Number("handbrake", 0, 10, 0.0f);
        // The range goes below zero so that an axle can steer against the other one.
        axle.steerCoefficient = aj.Number("steer", -10, 10, 0.0f);
        axle.leftWheel = wheels[2 * a];
        axle.rightWheel = wheels[2 * a + 1];
        vc->axles.push_back(axle);
    }
    root->AddComponent<engine::TyreVehicle>();
    engine::Engine::Current().EndConstruction();
    return root;
}

}  // namespace

// Names that start with an underscore are left out of the list, and so is an empty name. A file
// that cannot be read gives an empty list, not an error.
std::vector<std::string> TestCarNames() {
    std::vector<std::string> out;
    auto cars = LoadCars(nullptr);
    if (!cars) return out;
    for (const auto& [name, car] : cars->root().Members())
        if (!name.empty() && name[0] != '_') out.push_back(name);
    return out;
}

GameObject* BuildTestCar(const std::string& name, const Vector3& position, const Quaternion& rotation,
                         std::string* error) {
    auto cars = LoadCars(error);
    if (!cars) return nullptr;
    // The same rule as in TestCarNames, so an entry hidden from the list cannot be built by asking
    // for its name either.
    auto car = name.empty() || name[0] == '_' ? std::nullopt : cars->root().Find(name);
    // An entry that exists but is not an object, such as a plain number, is reported in the same
    // way as an unknown name.
    if (!car || !car->IsObject()) {
        if (error) *error = "no built-in car named \"" + name + "\"";
        return nullptr;
    }
    try {
        return Build(name, *car, position, rotation);
    } catch (const engine::DataError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

// A template takes precedence over a built-in car of the same name. If the template exists but
// holds no vehicle controller, the call fails with a message and does not fall back to the
// built-in car.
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
    // The corners come in anticlockwise, and these indices reverse them: 0, 2, 1 and 0, 3, 2 run
    // clockwise from above, which makes the upper side the front. Both triangles share the
    // diagonal from corner 0 to corner 2, so there is no gap between them.
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    GameObject* g = GameObject::Create(name);
    g->tag = "Terrain";
    g->AddComponent<engine::MeshCollider>()->SetSharedMesh(mesh);
    return g;
}

}  // namespace

GameObject* BuildSlab(float x0, float x1, float z0, float z1) {
    // Bounds may be given in either order. With just one pair reversed, the corners would run the
    // other way round and the slab would face down.
    if (x1 < x0) std::swap(x0, x1);
    if (z1 < z0) std::swap(z0, z1);
    return Quad("Slab", {x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1});
}

GameObject* BuildFlatGround(float size) {
    auto data = std::make_shared<engine::TerrainData>();
    // 129 samples along a side make 128 cells, so a ground of size 256 has a sample every 2 units.
    data->SetHeightmapResolution(129);
    data->SetSize({size, 50, size});
    GameObject* g = GameObject::Create("Terrain");
    g->tag = "Terrain";
    // A terrain extends from its corner, so it is moved back by half its size to centre it on the
    // origin: a size of 200 covers -100 to 100 on both axes.
    g->transform()->SetPosition({-size / 2, 0, -size / 2});
    g->AddComponent<engine::Terrain>()->SetTerrainData(data);
    g->AddComponent<engine::TerrainCollider>()->SetTerrainData(data);
    return g;
}

GameObject* BuildRamp(const Vector3& foot, const Vector3& forward, float angleDeg, float length,
                      float width) {
    // Any slope in the given direction is dropped, so the angle alone sets the steepness. The
    // direction must have a horizontal part; straight up or down leaves no heading for the ramp.
    Vector3 f = Vector3(forward.x, 0, forward.z).normalized();
    Vector3 right = Vector3::Cross(Vector3::up(), f);
    float a = angleDeg * engine::Mathf::Deg2Rad;
    // The length is measured along the slope, not along the ground: 10 units at 30 degrees rise 5
    // and cover about 8.66 of ground.
    Vector3 along = f * std::cos(a) + Vector3::up() * std::sin(a);
    Vector3 half = right * (width / 2);
    Vector3 top = foot + along * length;
    // Left foot, right foot, right top, left top is the anticlockwise order Quad expects, so the
    // driving side faces up. The foot point is the middle of the lower edge.
    return Quad("Ramp", foot - half, foot + half, top + half, top - half);
}

// The preset is set on the wheels the car has now, so one piece of ground can serve for several
// surfaces, and another car on it keeps its own.
void SetSurface(engine::VehicleController& car, engine::FrictionPreset preset) {
    for (engine::WheelController* w : car.wheels()) w->activeFrictionPreset = preset;
}

}  // namespace content

// The car templates "CARS/<name>": one per car of cars.json, built from its figures. Each car carries
// its descriptors (key, price, bonus), the flow components (events, player car), the controls' input
// part, the fuel tank, a rigid body with a collider for the body and cabin, the trailer hitch, the
// car's model (CarModel.h) with its tyres and rims, and the cab's inside with the first-person anchor
// points.
#include <algorithm>
#include <map>
#include <memory>

#include "content/Content.h"
#include "content/cars/CarCab.h"
#include "content/cars/CarData.h"
#include "content/cars/CarKits.h"
#include "content/cars/CarLamps.h"
#include "content/cars/CarMeshes.h"
#include "content/cars/CarModel.h"
#include "content/cars/CarRunningGear.h"
#include "content/cars/CarPaint.h"
#include "content/cars/GroundParts.h"
#include "engine/core/Templates.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tyres/Tyres.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "engine/vehicle/VehicleSound.h"
#include "game/controls/CustomInput.h"
#include "game/data/CarBonus.h"
#include "game/data/CarPriceData.h"
#include "game/data/ItemKey.h"
#include "game/flow/CarEvents.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"
#include "game/hauling/AttachmentV2.h"
#include "game/hauling/Crane.h"
#include "game/vehicle/ClutchSupport.h"
#include "game/vehicle/DamageSystem.h"
#include "game/vehicle/FuelSystem.h"
#include "game/vehicle/PhysicsProfile.h"
#include "game/vehicle/UpgradeSystem.h"

namespace content {

namespace {

using namespace engine;

// The wheels' meshes and materials of one car until its ground parts put on the chosen tyres and
// rims, made on its first build and shared by every copy.
struct WheelLook {
    MeshPtr tyre, rim;
    MaterialPtr rubber, steel;
};

MaterialPtr Plain(const std::string& name, const Color& c, float metallic, float gloss) {
    auto m = std::make_shared<Material>("Standard", MaterialKind::Opaque);
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// Lower body height: what the cabin leaves of the height above the ground clearance.
float LowerHeight(const CarFigures& f) {
    return (f.height - f.groundClearance) * (1 - f.cabinHeight);
}

const WheelLook& Wheels(const CarFigures& f) {
    static std::map<std::string, WheelLook> looks;
    auto it = looks.find(f.name);
    if (it != looks.end()) return it->second;
    WheelLook look;
    look.tyre = Tyre(f.wheelRadius, f.wheelWidth, f.wheelRadius * 0.62f, 0, 0);
    look.rim = Rim(f.wheelRadius * 0.62f, f.wheelWidth, 8);
    look.rubber = Plain(f.name + "_Tyre", Color(0.06f, 0.06f, 0.06f, 1), 0, 0.15f);
    look.steel = Plain(f.name + "_Rim", Color(0.7f, 0.7f, 0.72f, 1), 0.8f, 0.7f);
    return looks.emplace(f.name, std::move(look)).first->second;
}

GameObject* Part(GameObject* parent, const std::string& name, const Vector3& at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    g->transform()->SetLocalPosition(at);
    return g;
}

GameObject* Part(GameObject* parent, const std::string& name, const Vector3& at, const MeshPtr& mesh,
                 const MaterialPtr& mat) {
    GameObject* g = Part(parent, name, at);
    g->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    return g;
}

// Power over engine speed (both as shares of their maximum) from the car's figures: the torque rises from
// idle to its peak, holds, and the power peaks at its speed and falls off towards the limiter.
AnimationCurve PowerCurve(const CarFigures& f) {
    auto kw = [](float torque, float rpm) { return torque * rpm * 2 * Mathf::PI / 60 / 1000; };
    float atIdle = std::min(kw(f.maxTorque * 0.7f, f.idleRPM) / f.maxPower, 0.6f);
    float atPeakTorque = std::min(kw(f.maxTorque, f.peakTorqueRPM) / f.maxPower, 0.97f);
    AnimationCurve curve;
    curve.AddKey(0, 0);
    curve.AddKey(f.idleRPM / f.maxRPM, atIdle);
    if (f.peakTorqueRPM > f.idleRPM) curve.AddKey(f.peakTorqueRPM / f.maxRPM, atPeakTorque);
    curve.AddKey(f.peakPowerRPM / f.maxRPM, 1);
    if (f.maxRPM > f.peakPowerRPM) curve.AddKey(1, 0.9f);
    for (int i = 0; i < curve.length(); ++i) curve.SmoothTangents(i);
    return curve;
}

VehicleController* Vehicle(GameObject* root, const CarFigures& f) {
    auto* vc = root->AddComponent<VehicleController>();
    vc->engine.minRPM = f.idleRPM;
    vc->engine.maxRPM = f.maxRPM;
    vc->engine.maxPower = f.maxPower;
    vc->engine.powerCurve = PowerCurve(f);
    vc->engine.inertia = 0.15f + f.maxTorque / 1500;
    vc->engine.frictionTorque = f.maxTorque * 0.12f;
    vc->engine.starterTorque = f.maxTorque * 0.4f;
    vc->engine.fuelTankCapacity = f.fuelTank;
    // Every car takes a boost kit: as built it gives nothing (a multiplier of 1), each boost upgrade step
    // raises the multiplier at full boost.
    vc->engine.forcedInduction.useForcedInduction = true;
    vc->engine.forcedInduction.maxPowerGainMultiplier = 1;
    vc->clutch.maxTorque = f.maxTorque * 1.8f;
    vc->transmission.forwardGears = f.gears;
    vc->transmission.reverseGears = {f.reverse};
    vc->transmission.finalGearRatio = f.finalDrive;
    vc->transmission.lowRange = f.lowRange;
    vc->transmission.clutchEngagementRPM = f.idleRPM + 0.4f * (f.peakTorqueRPM - f.idleRPM);
    vc->transmission.shiftUpRPM = std::min(f.maxRPM * 0.95f, f.peakPowerRPM * 1.05f);
    vc->transmission.shiftDownRPM = std::max(f.idleRPM * 1.3f, f.peakTorqueRPM * 0.75f);
    vc->brakes.maxTorque = f.brakeTorque;
    vc->steering.maxSteerAngle = f.maxSteerAngle;
    vc->dragCoefficient = f.dragCoefficient;
    vc->frontalArea = f.frontalArea;
    vc->trailer.localPosition = {0, f.groundClearance + 0.2f, -f.length / 2 - 0.15f};
    vc->trailer.attachDistance = 0.8f;
    // A yank of several times the car's weight (a trailer snagged on a rock) breaks the coupling.
    vc->trailer.breakForce = f.mass * 9.81f * 6;
    return vc;
}

// The winch at the front bumper: the search's reach, the cable's spring to the world and its line, and the
// small trigger anchor points watch.
void Winch(GameObject* root, const CarFigures& f) {
    GameObject* winch = Part(root, "Winch", {0, f.groundClearance + 0.35f, f.length / 2 + 0.05f});
    auto* reach = winch->AddComponent<SphereCollider>();
    reach->SetIsTrigger(true);
    reach->SetEnabled(false);
    auto* joint = root->AddComponent<SpringJoint>();
    joint->SetEnabled(false);
    auto* cable = winch->AddComponent<LineRenderer>();
    cable->startWidth = cable->endWidth = 0.045f;
    cable->startColor = cable->endColor = Color(0.12f, 0.12f, 0.13f, 1);
    static const MaterialPtr steel = [] {
        auto m = std::make_shared<Material>("Unlit", MaterialKind::Unlit);
        m->name = "WinchCable";
        return m;
    }();
    cable->SetSharedMaterial(steel);
    cable->SetEnabled(false);
    auto* crane = winch->AddComponent<Crane>();
    crane->craneObject = winch;
    crane->springJoint = joint;
    crane->lineRenderer = cable;
    crane->sphereCollider = reach;
    GameObject* watched = Part(winch, "WinchCollider", Vector3::zero());
    watched->tag = "WinchCollider";
    auto* probe = watched->AddComponent<SphereCollider>();
    probe->SetIsTrigger(true);
    probe->SetRadius(0.5f);
}

GameObject* BuildCar(const CarFigures& f) {
    const WheelLook& look = Wheels(f);
    GameObject* root = GameObject::Create(f.name);
    root->tag = "Car";
    root->AddComponent<ItemKey>()->Key = f.key;
    root->AddComponent<CarPriceData>()->CarPrice = f.price;
    root->AddComponent<CarBonus>()->Bonus = f.bonus;
    // The power and torque classes the garage shows: one class per 35 kW and per 100 N·m.
    auto* profile = root->AddComponent<PhysicsProfile>();
    profile->ProfileIndex = std::clamp(int(f.maxPower / 35), 0, PhysicsProfile::kClasses - 1);
    profile->GraphsIndex = std::clamp(int(f.maxTorque / 100), 0, PhysicsProfile::kClasses - 1);
    for (const EngineProfile& e : Cars().profiles) {
        profile->physicsProfileDatas.push_back({e.minRPM, e.maxRPM, e.enginePower, e.gearMultiplier});
        AnimationCurve curve;
        for (const auto& [x, y] : e.curve) curve.AddKey(x, y);
        for (int k = 0; k < curve.length(); ++k) curve.SmoothTangents(k);
        profile->PowerGraphs.push_back(curve);
    }

    auto* body = root->AddComponent<Rigidbody>();
    body->SetMass(f.mass);
    // Air drag comes from the vehicle; the body itself is not damped.
    body->SetDrag(0);
    body->SetInterpolation(RigidbodyInterpolation::Interpolate);
    root->AddComponent<CustomInput>();
    auto* fuel = root->AddComponent<FuelSystem>();
    fuel->maxFuel = f.fuelTank;
    fuel->fuelAmount = f.fuelTank;
    fuel->comsumptionkmh100 = f.fuelBurn;
    root->AddComponent<DamageSystem>()->DamageTolarance = f.damageTolerance;
    auto* player = root->AddComponent<CarPlayer>();
    body->SetMaxAngularVelocity(20);
    // The engine's voice, through the mixer's "Car" group; it sounds once the car has a running engine.
    auto* engineSound = root->AddComponent<VehicleSound>();
    if (auto groups = GameMixer()->FindMatchingGroups("Car"); !groups.empty())
        engineSound->outputAudioMixerGroup = groups.front();

    // The body sits on its wheels: its underside at the ground clearance above the car's origin.
    float lower = LowerHeight(f);
    GameObject* shell = Part(root, "Body", {0, f.groundClearance, 0});
    auto* shellBox = shell->AddComponent<BoxCollider>();
    shellBox->SetCenter({0, lower / 2, 0});
    shellBox->SetSize({f.width, lower, f.length});
    float cabinH = f.height - f.groundClearance - lower;
    GameObject* cabin = Part(root, "Cabin", {0, f.groundClearance + lower, f.length * f.cabinOffset});
    auto* cabinBox = cabin->AddComponent<BoxCollider>();
    cabinBox->SetCenter({0, cabinH / 2, 0});
    cabinBox->SetSize({f.width * 0.9f, cabinH, f.length * f.cabinLength * 0.9f});
    FitCarModel(root, f);
    FitLamps(root, f);
    FitCab(root, cabin, f);
    FitPaint(root, f);
    // Weight low and a little forward, as engine and axles put it.
    body->SetCenterOfMass({0, f.groundClearance + lower * 0.35f, f.wheelbase * 0.04f});

    VehicleController* vc = Vehicle(root, f);
    // The wheels hang from their mounts; at rest, on level ground, the car's origin is on the ground.
    float sag = f.mass * 9.81f / 4 / f.spring;
    float mountHeight = f.wheelRadius + f.suspensionLength - sag;
    GameObject* wheels = GameObject::Create("Wheels");
    wheels->transform()->SetParent(root->transform(), false);
    struct Corner {
        const char* name;
        float side, end;
    };
    WheelController* corners[4];
    int i = 0;
    for (Corner c : {Corner{"FrontLeft", -1, 1}, Corner{"FrontRight", 1, 1}, Corner{"RearLeft", -1, -1},
                     Corner{"RearRight", 1, -1}}) {
        GameObject* w = GameObject::Create(c.name);
        w->tag = c.end > 0 ? "Front_Wheel" : "Back_Wheel";
        w->transform()->SetParent(wheels->transform(), false);
        w->transform()->SetLocalPosition({c.side * f.track / 2, mountHeight, c.end * f.wheelbase / 2});
        auto* wc = w->AddComponent<WheelController>();
        wc->radius = f.wheelRadius;
        wc->tyreWidth = f.wheelWidth;
        wc->mass = f.wheelMass;
        wc->spring.maxLength = f.suspensionLength;
        wc->spring.maxForce = f.spring * f.suspensionLength;
        wc->damper.bumpRate = f.damper * 0.8f;
        wc->damper.reboundRate = f.damper * 1.2f;
        GameObject* visual = GameObject::Create("Wheel");
        visual->transform()->SetParent(w->transform(), false);
        visual->transform()->SetLocalPosition({0, -(f.suspensionLength - sag), 0});
        Part(visual, "Tyre", Vector3::zero(), look.tyre, look.rubber);
        Part(visual, "Rim", Vector3::zero(), look.rim, look.steel);
        wc->visual = visual;
        corners[i++] = wc;
    }
    for (int a = 0; a < 2; ++a) {
        Axle axle;
        bool front = a == 0;
        axle.powerCoefficient = 1;
        axle.brakeCoefficient = front ? 1.0f : 0.7f;
        axle.handbrakeCoefficient = front ? 0.0f : 1.0f;
        axle.steerCoefficient = front ? 1.0f : 0.0f;
        axle.leftWheel = corners[2 * a];
        axle.rightWheel = corners[2 * a + 1];
        vc->axles.push_back(axle);
    }
    root->AddComponent<TyreVehicle>();
    FitRunningGear(root, f);
    // After the vehicle and the damage system: it takes their figures as built when the car is enabled.
    auto* upgrades = root->AddComponent<UpgradeSystem>();
    upgrades->vc = vc;
    for (const UpgradeLine& line : f.upgrades) {
        UpgradeData d;
        d.UpgradeType = Vardo::UpgradeType(line.type);
        d.step = line.steps;
        d.stepValue = line.stepValue;
        d.StepPrice = line.stepPrice;
        upgrades->upgradeDatas.push_back(d);
    }
    auto* clutch = root->AddComponent<ClutchSupport>();
    clutch->rigi = body;
    clutch->vc = vc;
    root->AddComponent<CarEvents>();
    FitGroundParts(root, f);
    FitKits(root, f);

    // The hitch behind the rear bumper.
    GameObject* hitch = GameObject::Create("Attachment");
    hitch->transform()->SetParent(root->transform(), false);
    hitch->transform()->SetLocalPosition({0, f.groundClearance + 0.2f, -f.length / 2 - 0.15f});
    auto* hitchBox = hitch->AddComponent<BoxCollider>();
    hitchBox->SetIsTrigger(true);
    // Wide enough to meet a trailer's coupling a little off the line; the vehicle couples within reach.
    hitchBox->SetSize({0.8f, 0.6f, 0.6f});
    auto* attachment = hitch->AddComponent<AttachmentV2>();
    attachment->boxCollider = hitchBox;
    player->attachment = attachment;
    if (f.winch) Winch(root, f);
    return root;
}

}  // namespace

void RegisterCars() {
    for (const auto& entry : Cars().cars) {
        const CarFigures* f = &entry.second;
        Templates::Register(SceneCarLoader::kTemplatePrefix + f->name, [f] { return BuildCar(*f); });
    }
}

}  // namespace content

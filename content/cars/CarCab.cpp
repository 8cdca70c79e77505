#include "content/cars/CarCab.h"

#include <cmath>
#include <map>
#include <utility>

#include "content/cars/CarMeshes.h"
#include "content/characters/Characters.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "game/cameras/CameraRigiBody.h"
#include "game/vehicle/CarDriverIkManager.h"
#include "game/vehicle/CarInterior.h"
#include "game/vehicle/DiverNode.h"
#include "game/vehicle/WheelIk.h"

namespace content {

namespace {

using namespace engine;

struct CabLook {
    MeshPtr interior, wheel, dial, marks, needle, lever;
    MaterialPtr trim, grip, face, paint, pointer;
};

// The wheel's rim, the gauges' radius, and the speed at the speedometer's full needle.
constexpr float kRim = 0.16f;
constexpr float kDial = 0.055f;
constexpr float kFullSpeed = 160;
// The wheel's turn at full steering (hands stay on the rim).
constexpr float kWheelTurn = 90;
// The gear lever's knob above the floor.
constexpr float kLeverHeight = 0.36f;
// The needles sweep clockwise as the driver sees them, from lower left to lower right.
constexpr float kNeedleFirst = -135, kNeedleLast = 135;

MaterialPtr Matte(const std::string& name, const Color& c, MaterialKind kind = MaterialKind::Opaque) {
    auto m = std::make_shared<Material>("Standard", kind);
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Glossiness", 0.15f);
    return m;
}

// The cab's box as the car's builder makes it: width, height, length, and how much narrower and
// shorter the roof is on each side.
struct CabBox {
    float w, h, len, inset, shorten;
};

CabBox BoxOf(const CarFigures& f) {
    const float lower = (f.height - f.groundClearance) * (1 - f.cabinHeight);
    const float h = f.height - f.groundClearance - lower;
    const float len = f.length * f.cabinLength;
    return {f.width * 0.94f, h, len, f.width * 0.06f, len * 0.12f};
}

// The eyes in the cab's frame.
Vector3 EyeInCab(const CarFigures& f) {
    const float lower = (f.height - f.groundClearance) * (1 - f.cabinHeight);
    return f.eye - Vector3(0, f.groundClearance + lower, f.length * f.cabinOffset);
}

MeshPtr Interior(const CabBox& c, const Vector3& eye) {
    MeshParts parts;
    const float front = c.len / 2 - 0.04f;
    // The dashboard across the front, just above the sill.
    parts.Box({0, 0.0f, front - 0.15f}, {c.w - 0.12f, 0.12f, 0.3f});
    // Front seats, leaning back, each with its head rest.
    const Quaternion lean = Quaternion::Euler(-10, 0, 0);
    for (float x : {eye.x, -eye.x}) {
        parts.Box({x, 0.05f, eye.z - 0.3f}, {0.46f, 0.6f, 0.1f}, lean);
        parts.Box({x, 0.47f, eye.z - 0.38f}, {0.26f, 0.17f, 0.09f}, lean);
    }
    // A bench behind them where the cab is long enough.
    const float rear = eye.z - 1.05f;
    if (c.len > 2 && rear > -c.len / 2 + 0.15f) parts.Box({0, 0.02f, rear}, {c.w - 0.24f, 0.52f, 0.1f}, lean);
    return parts.Build();
}

// In the mesh's own frame: the rim in the x-y plane, the hub with three spokes, and the column going
// forward into the dashboard.
MeshPtr Wheel() {
    MeshParts parts;
    parts.Ring(kRim, 0.022f, 24, 6);
    parts.Box({0, 0, 0}, {0.09f, 0.09f, 0.05f});
    parts.Beam({0, 0, 0}, {-kRim, 0, 0}, 0.03f);
    parts.Beam({0, 0, 0}, {kRim, 0, 0}, 0.03f);
    parts.Beam({0, 0, 0}, {0, -kRim, 0}, 0.03f);
    parts.Beam({0, 0, 0}, {0, 0, 0.35f}, 0.05f);
    return parts.Build();
}

// A gauge's face, a disc in its frame's x-y plane (the frame's z points at the driver).
MeshPtr Dial() {
    MeshParts parts;
    parts.Cylinder({0, 0, -0.012f}, {0, 0, 1}, kDial, 0.012f, 20);
    return parts.Build();
}

// The bezel and the scale's marks, just in front of the face.
MeshPtr Marks() {
    MeshParts parts;
    parts.Ring(kDial, 0.005f, 20, 4);
    for (int i = 0; i <= 10; ++i) {
        const float a = (kNeedleFirst + (kNeedleLast - kNeedleFirst) * float(i) / 10) * Mathf::Deg2Rad;
        // Roll turns +y towards -x in the gauge's frame.
        const Vector3 dir(-std::sin(a), std::cos(a), 0);
        parts.Beam(dir * (kDial * 0.72f) + Vector3(0, 0, 0.002f), dir * (kDial * 0.92f) + Vector3(0, 0, 0.002f),
                   i % 5 == 0 ? 0.006f : 0.004f);
    }
    return parts.Build();
}

// A needle along +y from its pivot.
MeshPtr Needle() {
    MeshParts parts;
    parts.Beam({0, -0.008f, 0.004f}, {0, kDial * 0.85f, 0.004f}, 0.005f);
    parts.Box({0, 0, 0.004f}, {0.012f, 0.012f, 0.006f});
    return parts.Build();
}

// The gear lever from the floor to its knob, in the frame of the knob.
MeshPtr Lever(float height) {
    MeshParts parts;
    parts.Beam({0, -height, 0}, {0, 0, 0}, 0.02f);
    parts.Box({0, 0.01f, 0}, {0.045f, 0.05f, 0.045f});
    parts.Box({0, -height + 0.03f, 0}, {0.16f, 0.06f, 0.2f});
    return parts.Build();
}

const CabLook& Look(const CarFigures& f) {
    static std::map<std::string, CabLook> looks;
    auto it = looks.find(f.name);
    if (it != looks.end()) return it->second;
    const CabBox box = BoxOf(f);
    const Vector3 eye = EyeInCab(f);
    CabLook look;
    look.interior = Interior(box, eye);
    look.wheel = Wheel();
    look.dial = Dial();
    look.marks = Marks();
    look.needle = Needle();
    look.lever = Lever(kLeverHeight);
    look.trim = Matte(f.name + "_Interior", Color(0.2f, 0.19f, 0.18f, 1));
    look.grip = Matte(f.name + "_SteeringWheel", Color(0.05f, 0.05f, 0.05f, 1));
    look.face = Matte(f.name + "_Gauges", Color(0.03f, 0.03f, 0.04f, 1));
    look.paint = Matte(f.name + "_GaugeMarks", Color(0.95f, 0.93f, 0.85f, 1), MaterialKind::Unlit);
    look.pointer = Matte(f.name + "_Needle", Color(1, 0.45f, 0.1f, 1), MaterialKind::Unlit);
    return looks.emplace(f.name, std::move(look)).first->second;
}

GameObject* Child(GameObject* parent, const std::string& name, const Vector3& at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    g->transform()->SetLocalPosition(at);
    return g;
}

void Show(GameObject* g, const MeshPtr& mesh, const MaterialPtr& mat) {
    g->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
}

// The driver's gauges behind the wheel, facing the eyes; returns the speed and rev needles.
std::pair<GameObject*, GameObject*> Gauges(GameObject* cabin, const CabLook& look, const Vector3& eye, const CabBox& box) {
    const Vector3 at{eye.x, 0.04f, box.len / 2 - 0.35f};
    GameObject* gauges = Child(cabin, "Gauges", at);
    gauges->transform()->SetLocalRotation(Quaternion::LookRotation(eye - at));
    GameObject* needles[2];
    // The frame faces the driver, so its +x is on the driver's left: the speedometer there.
    const char* names[2] = {"Speedometer", "RevCounter"};
    for (int i = 0; i < 2; ++i) {
        GameObject* dial = Child(gauges, names[i], {(i == 0 ? 1 : -1) * (kDial + 0.012f), 0, 0});
        Show(dial, look.dial, look.face);
        Show(Child(dial, "Marks", Vector3::zero()), look.marks, look.paint);
        needles[i] = Child(dial, "Needle", {0, 0, 0.002f});
        needles[i]->transform()->SetLocalEulerAngles({0, 0, kNeedleFirst});
        Show(needles[i], look.needle, look.pointer);
    }
    return {needles[0], needles[1]};
}

}  // namespace

void FitCab(GameObject* root, GameObject* cabin, const CarFigures& f) {
    const CabLook& look = Look(f);
    const CabBox box = BoxOf(f);
    const Vector3 eye = EyeInCab(f);
    Show(Child(cabin, "Interior", Vector3::zero()), look.interior, look.trim);

    // Ahead of the driver by the dashboard's edge, the column's axis (its y) running back up to the
    // driver, the wheel's top tipped forward; the wheel turns about the column.
    GameObject* column = Child(cabin, "SteeringColumn", {eye.x, -0.02f, eye.z + 0.40f});
    column->transform()->SetLocalEulerAngles({-60, 0, 0});
    GameObject* wheel = Child(column, "SteeringWheel", Vector3::zero());
    GameObject* rim = Child(wheel, "Rim", Vector3::zero());
    rim->transform()->SetLocalEulerAngles({90, 0, 0});
    Show(rim, look.wheel, look.grip);

    auto [speedNeedle, rpmNeedle] = Gauges(cabin, look, eye, box);
    auto* interior = root->AddComponent<CarInterior>();
    interior->wheelConroller = wheel;
    interior->MaxAngle = kWheelTurn;
    interior->MaxSpeed = kFullSpeed;
    interior->speedMeter = speedNeedle;
    interior->rpmMeter = rpmNeedle;
    interior->speedFirstAngle = interior->rpmFirstAngle = kNeedleFirst;
    interior->speedLastAngle = interior->rpmLastAngle = kNeedleLast;

    // Between the front seats.
    GameObject* lever = Child(cabin, "GearLever", {0, kLeverHeight - 0.55f, eye.z + 0.3f});
    lever->transform()->SetLocalEulerAngles({-12, 0, 0});
    Show(lever, look.lever, look.trim);

    // The driver's targets: the hands on the rim at a quarter to three (they turn with the wheel), the
    // feet on the pedals, the knees up and the elbows out, the gaze where the first-person view looks.
    GameObject* targets = Child(cabin, "Driver", Vector3::zero());
    auto* wheelIk = targets->AddComponent<WheelIk>();
    auto grip = [&](const char* name, float side) {
        GameObject* g = Child(wheel, name, {side * kRim, 0, 0});
        g->transform()->SetLocalEulerAngles({90, 0, 0});
        return g->transform();
    };
    wheelIk->lHand = grip("LeftGrip", -1);
    wheelIk->rHandTarget = grip("RightGrip", 1);
    GameObject* rHand = Child(targets, "RightHand", Vector3::zero());
    rHand->transform()->SetPositionAndRotation(wheelIk->rHandTarget->position(), wheelIk->rHandTarget->rotation());
    wheelIk->rHand = rHand->transform();
    const Vector3 lookAt = f.lookAt - (f.eye - eye);
    wheelIk->lookTarget = Child(targets, "LookTarget", lookAt)->transform();

    auto* node = targets->AddComponent<DiverNode>();
    const CharacterFigures* figure = FindCharacter(kDefaultCharacter);
    const Vector3 eyes = figure ? figure->Eyes() : Vector3(0, 0.72f, 0.08f);
    const Vector3 seat = eye - eyes;
    node->playerSpwanPoint = Child(targets, "Seat", seat)->transform();
    GameObject* elbows = Child(targets, "Elbows", {eye.x, seat.y + 0.2f, seat.z + 0.15f});
    node->lElbow = Child(elbows, "LeftElbow", {-0.45f, 0, 0})->transform();
    node->rElbow = Child(elbows, "RightElbow", {0.45f, 0, 0})->transform();
    node->lKnee = Child(targets, "LeftKnee", seat + Vector3(-0.16f, 0.45f, 0.55f))->transform();
    node->rKnee = Child(targets, "RightKnee", seat + Vector3(0.16f, 0.45f, 0.55f))->transform();
    for (auto [name, side] : {std::pair{"LeftPedal", -1.0f}, std::pair{"RightPedal", 1.0f}}) {
        GameObject* pedal = Child(targets, name, seat + Vector3(side * 0.11f, -0.16f, 0.72f));
        pedal->transform()->SetLocalEulerAngles({-25, 0, 0});
        (side < 0 ? node->lFoot : node->rFoot) = pedal->transform();
    }
    node->gearTarget = Child(lever, "Knob", {0, 0.01f, 0})->transform();

    auto* driver = root->AddComponent<CarDriverIkManager>();
    driver->wheelIk = wheelIk;
    driver->diverNode = node;
    driver->DefaultChacterName = kDefaultCharacter;
    driver->armHeight = 0.12f;
    driver->bodyAngle = 8;
    driver->gearTime = 0.25f;
    driver->bodyWeight = 0.3f;
    driver->clampWeight = 0.5f;

    GameObject* points = Child(root, "CameraPoints", Vector3::zero());
    auto* anchors = points->AddComponent<CameraPoints>();
    anchors->centerOfCamera = Child(points, "CenterOfCamera", f.eye)->transform();
    anchors->lookAtForward = Child(points, "LookAtForward", f.lookAt)->transform();
    root->AddComponent<CarCameraPointer>()->cameraPoints = anchors;
}

}  // namespace content

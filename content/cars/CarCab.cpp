#include "content/cars/CarCab.h"

#include <map>

#include "content/cars/CarMeshes.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "game/cameras/CameraRigiBody.h"

namespace content {

namespace {

using namespace engine;

struct CabLook {
    MeshPtr interior, wheel;
    MaterialPtr trim, grip;
};

MaterialPtr Matte(const std::string& name, const Color& c) {
    auto m = std::make_shared<Material>("Standard");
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

// In the wheel's frame: the rim in the x-y plane, the hub with three spokes, and the column going
// forward into the dashboard.
MeshPtr Wheel() {
    MeshParts parts;
    const float r = 0.16f;
    parts.Ring(r, 0.022f, 24, 6);
    parts.Box({0, 0, 0}, {0.09f, 0.09f, 0.05f});
    parts.Beam({0, 0, 0}, {-r, 0, 0}, 0.03f);
    parts.Beam({0, 0, 0}, {r, 0, 0}, 0.03f);
    parts.Beam({0, 0, 0}, {0, -r, 0}, 0.03f);
    parts.Beam({0, 0, 0}, {0, 0, 0.35f}, 0.05f);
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
    look.trim = Matte(f.name + "_Interior", Color(0.2f, 0.19f, 0.18f, 1));
    look.grip = Matte(f.name + "_SteeringWheel", Color(0.05f, 0.05f, 0.05f, 1));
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

}  // namespace

void FitCab(GameObject* root, GameObject* cabin, const CarFigures& f) {
    const CabLook& look = Look(f);
    const Vector3 eye = EyeInCab(f);
    Show(Child(cabin, "Interior", Vector3::zero()), look.interior, look.trim);
    // Ahead of the driver by the dashboard's edge, the top tipped forward.
    GameObject* wheel = Child(cabin, "SteeringWheel", {eye.x, 0.02f, eye.z + 0.44f});
    wheel->transform()->SetLocalEulerAngles({30, 0, 0});
    Show(wheel, look.wheel, look.grip);

    GameObject* points = Child(root, "CameraPoints", Vector3::zero());
    auto* anchors = points->AddComponent<CameraPoints>();
    anchors->centerOfCamera = Child(points, "CenterOfCamera", f.eye)->transform();
    anchors->lookAtForward = Child(points, "LookAtForward", f.lookAt)->transform();
    root->AddComponent<CarCameraPointer>()->cameraPoints = anchors;
}

}  // namespace content

/*
 * Hangs simple box and rod parts under a finished car and wires them to its wheels through the
 * mechanic components. The visible parts sit under one "RunningGear" node and so belong to the
 * body, while a hub point under each wheel's visual travels with the suspension. Shafts and
 * coil-overs are handed a point on each side. The wheels, their WheelController and its visual
 * must exist first, because the hubs are found through them.
 */
#include "content/cars/CarRunningGear.h"

#include "content/cars/CarMeshes.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/WheelController.h"
#include "game/vehicle/MechanicSystem.h"

namespace content {

namespace {

using namespace engine;

MaterialPtr Steel(const char* name, const Color& c) {
    auto m = std::make_shared<Material>("Standard", MaterialKind::Opaque);
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Metallic", 0.7f);
    m->SetFloat("_Glossiness", 0.4f);
    return m;
}

// The position is in the parent's space, so everything placed under "RunningGear" uses the car's
// own axes and origin.
GameObject* Node(Transform* parent, const std::string& name, const Vector3& at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent, false);
    g->transform()->SetLocalPosition(at);
    return g;
}

// A rig point: where something is held or aimed.
Transform* Point(Transform* parent, const std::string& name, const Vector3& at) {
    GameObject* g = Node(parent, name, at);
    g->AddComponent<MechanicGizmo>();
    return g->transform();
}

// Shadows are off for every part drawn through here.
void Draw(GameObject* g, const MeshPtr& mesh, const MaterialPtr& mat) {
    g->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = g->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(mat);
    r->shadowCastingMode = ShadowCastingMode::Off;
}

// A rod along +z from the object's origin, `length` long.
MeshPtr Rod(float radius, float length, const std::string& name) {
    MeshBuilder b;
    b.Cylinder(Vector3::zero(), Vector3::forward(), radius, length, 8);
    return b.Build(name);
}

}  // namespace

void FitRunningGear(GameObject* root, const CarFigures& f) {
    // Both materials are made on the first call and shared by every car after it, so changing one
    // at run time recolours the gear of them all.
    static const MaterialPtr steel = Steel("RunningGear", Color(0.16f, 0.16f, 0.17f, 1));
    static const MaterialPtr spring = Steel("CoilSpring", Color(0.85f, 0.65f, 0.1f, 1));
    // At rest a wheel's centre is one wheel radius above the car's origin: the mount stands at
    // radius + travel - sag and the visual hangs travel - sag below it.
    const float hubY = f.wheelRadius, halfTrack = f.track / 2, halfBase = f.wheelbase / 2;
    Transform* gear = Node(root->transform(), "RunningGear", Vector3::zero())->transform();

    // The hubs ride on the wheels' moving visuals (their spin does not move their centre).
    const char* corners[] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    // Filled in the order of the corner names; the loops below rely on it when they compute axle *
    // 2 + side.
    Transform* hubs[4] = {};
    for (int i = 0; i < 4; ++i) {
        Transform* w = root->transform()->Find(std::string("Wheels/") + corners[i]);
        auto* wc = w ? w->gameObject()->GetComponent<WheelController>() : nullptr;
        // One incomplete wheel ends the fitting here, before the rig component is added, so the
        // rig never holds a null hub.
        if (!wc || !wc->visual) return;
        hubs[i] = Point(wc->visual->transform(), "Hub", Vector3::zero());
    }

    auto* rig = root->AddComponent<MechanicSystem>();
    rig->MCWheels = {hubs[0], hubs[1], hubs[2], hubs[3]};
    for (int axle = 0; axle < 2; ++axle) {
        const float z = axle == 0 ? halfBase : -halfBase;
        GameObject* housing = Node(gear, axle == 0 ? "FrontDifferential" : "RearDifferential", {0, hubY, z});
        MeshBuilder b;
        b.Box(Vector3::zero(), {0.13f, 0.11f, 0.12f});
        Draw(housing, b.Build("Differential"), steel);
        for (int side = 0; side < 2; ++side) {
            // For example, the rear axle (1) and left side (0) give 2, "RearLeft".
            const int i = axle * 2 + side;
            const float s = side == 0 ? -1.0f : 1.0f;
            const std::string name = corners[i];
            // Drive shaft from the differential's output to the hub.
            Transform* out = Point(gear, name + "_Output", {s * 0.14f, hubY, z});
            GameObject* shaft = Node(gear, name + "_Shaft", {s * 0.14f, hubY, z});
            // Reaches from the output at 0.14 to the wheel's inner face. With a track of 1.5 and a
            // wheel 0.2 wide that is 0.75 - 0.14 - 0.1 = 0.51, which ends at x = 0.65, where the
            // joint is placed. The 0.14 must match the output and shaft positions above.
            Draw(shaft, Rod(0.025f, halfTrack - 0.14f - f.wheelWidth / 2, "DriveShaft"), steel);
            GameObject* joint = Node(gear, name + "_Joint", {s * (halfTrack - f.wheelWidth / 2), hubY, z});
            MeshBuilder jb;
            jb.Box(Vector3::zero(), {0.04f, 0.04f, 0.04f});
            Draw(joint, jb.Build("Joint"), steel);
            auto* ms = shaft->AddComponent<MechanicShaft>();
            // The rod is modelled along z and nothing here turns it sideways; the component gets
            // the body-side output, the hub and the joint to work with.
            ms->fixedPoint = out;
            ms->fixedShaftPin = hubs[i];
            ms->inShaft = joint;
            // Coil-over from its top mount on the body down to the hub.
            Transform* top = Point(gear, name + "_CoilTop",
                                   {s * (halfTrack - f.wheelWidth / 2 - 0.12f), hubY + f.suspensionLength + 0.12f, z});
            // Starts exactly at the top mount; copying the local position is valid because both
            // nodes share the same parent. With a wheel radius of 0.35 and a travel of 0.25 the
            // mount's height is 0.35 + 0.25 + 0.12 = 0.72.
            GameObject* coil = Node(gear, name + "_Coil", top->localPosition());
            GameObject* springMesh = Node(coil->transform(), "Spring", Vector3::zero());
            // One unit long on a child of its own, so a z scale on that child equals the spring's
            // length and leaves its thickness and the coil node alone.
            Draw(springMesh, Rod(0.05f, 1, "Spring"), spring);
            GameObject* lower = Node(gear, name + "_CoilLower", Vector3::zero());
            MeshBuilder lb;
            lb.Box(Vector3::zero(), {0.03f, 0.03f, 0.03f});
            Draw(lower, lb.Build("CoilEye"), steel);
            auto* coilOver = coil->AddComponent<MechanicSuspension>();
            coilOver->point = hubs[i];
            coilOver->downPoint = lower;
            coilOver->springMesh = springMesh->transform();
            coilOver->sense = 1;
            coilOver->startPoint = top;
            if (axle == 0) {
                // The brake disc inboard of the wheel, turned to it.
                GameObject* disc = Node(gear, name + "_Disk", {s * (halfTrack - f.wheelWidth / 2 - 0.06f), hubY, z});
                MeshBuilder db;
                // Starting at -0.01 with a length of 0.02 centres the disc on its node, so turning
                // the node does not shift it sideways.
                db.Cylinder({0, 0, -0.01f}, Vector3::forward(), f.wheelRadius * 0.5f, 0.02f, 16);
                Draw(disc, db.Build("BrakeDisc"), steel);
                (side == 0 ? rig->MCHDisk.FrontLeft_Disk : rig->MCHDisk.FrontRight_Disk) = disc->transform();
            } else {
                // A trailing arm from the chassis to the hub.
                GameObject* arm = Node(gear, name + "_Arm", {s * (halfTrack - 0.3f), hubY + 0.05f, z + 0.8f});
                // The arm's origin lies 0.8 ahead of the rear axle, matching the rod's length:
                // with a wheelbase of 2.6 the axle is at z = -1.3 and the arm starts at -0.5.
                // Change both figures together.
                Draw(arm, Rod(0.03f, 0.8f, "TrailingArm"), steel);
                GameObject* bush = Node(gear, name + "_Bush", Vector3::zero());
                Draw(bush, lb.Build("Bush"), steel);
                auto* pipe = arm->AddComponent<MechanicFixedPipe>();
                // Only the hub is passed as a point; the arm's own node marks the chassis end.
                pipe->fixedPoint = hubs[i];
                pipe->piston = bush;
            }
        }
    }
    // The front stabiliser held at its mount, its drop link on the left hub.
    GameObject* bar = Node(gear, "Stabilizer", {0, hubY, halfBase - 0.25f});
    MeshBuilder sb;
    sb.Box(Vector3::zero(), {halfTrack * 0.7f, 0.015f, 0.015f});
    Draw(bar, sb.Build("Stabilizer"), steel);
    GameObject* link = Node(gear, "StabilizerLink", Vector3::zero());
    MeshBuilder kb;
    kb.Box(Vector3::zero(), {0.015f, 0.06f, 0.015f});
    Draw(link, kb.Build("DropLink"), steel);
    rig->stabilizers = bar->transform();
    rig->stabilizersPiston = link->transform();
    // The same coordinates as the bar itself, so the bar starts out on its mount; move the two
    // together.
    rig->StabilizersFollowPoint = Point(gear, "StabilizerMount", {0, hubY, halfBase - 0.25f});
    rig->stabilizersPistonFixedPoint = hubs[0];
}

}  // namespace content

/*
 * Works out a few anchor positions from a car's figures, builds small bumper, snorkel and lamp bar
 * meshes around them, and hangs them on the car as hidden parts. FitKits drives it: FrameOf
 * supplies the anchors, and the four part functions each return a mesh with a flag choosing chrome
 * or black. The meshes are kept by car name, so later copies of a car reuse them, and the two
 * materials are shared by all cars. Group order is the thread through it all: meshes, names,
 * prices and controller slots are matched by index alone.
 */
#include "content/cars/CarKits.h"

#include <map>

#include "content/cars/CarMeshes.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/terrain/DirtyMaterials.h"
#include "game/vehicle/BodyParts.h"

namespace content {

namespace {

using namespace engine;

// Makes a new material on each call; FitKits keeps the results in statics, so each finish exists
// once.
MaterialPtr KitMaterial(const char* name, const Color& c, float metallic, float gloss) {
    auto m = std::make_shared<Material>("Standard", MaterialKind::Opaque);
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

// Where the kits sit on a car, from its figures (car space: x right, y up, z forward).
struct Frame {
    // front, rear, cabFront and cabRear are z positions; bumperY, belt and roof are heights; half
    // is half the width.
    float front, rear, half, bumperY, belt, roof, cabFront, cabRear;
};

Frame FrameOf(const CarFigures& f) {
    Frame r;
    r.front = f.length / 2;
    r.rear = -f.length / 2;
    r.half = f.width / 2;
    r.bumperY = f.groundClearance + 0.22f;
    // cabinHeight is a share of the body above the ground clearance: clearance 0.2, height 1.7 and
    // share 0.4 put the belt at 0.2 + 1.5 * 0.6 = 1.1.
    r.belt = f.groundClearance + (f.height - f.groundClearance) * (1 - f.cabinHeight);
    r.roof = f.height;
    // Both cabin figures are shares of the length. A length of 4 with offset -0.05 and cabin
    // length 0.5 gives centre -0.2 and half 1, so the cab runs from -1.2 to 0.8.
    const float cabCentre = f.length * f.cabinOffset, cabHalf = f.length * f.cabinLength / 2;
    r.cabFront = cabCentre + cabHalf;
    r.cabRear = cabCentre - cabHalf;
    return r;
}

// One part of a group: its mesh and whether it is chrome.
struct Piece {
    MeshPtr mesh;
    bool chrome;
};

// Cylinders start at the given point and grow along the axis, while boxes take a centre and half
// sizes. Any index other than 0 or 1 gives the nudge bar.
Piece FrontPart(int i, const Frame& k) {
    MeshBuilder b;
    const float z = k.front + 0.12f, y = k.bumperY;
    switch (i) {
        case 0:  // bull bar: hoop over the grille
            // The posts are 0.5 tall from y - 0.12, so they end at y + 0.38, exactly where the
            // crossbar lies.
            for (float s : {-1.0f, 1.0f}) b.Cylinder({s * k.half * 0.45f, y - 0.12f, z}, Vector3::up(), 0.03f, 0.5f, 10);
            b.Cylinder({-k.half * 0.5f, y + 0.38f, z}, Vector3::right(), 0.03f, k.half, 10);
            // Starting at -0.8 of the half width and running 1.6 of it, the lower bar ends at +0.8
            // and stays centred.
            b.Cylinder({-k.half * 0.8f, y, z + 0.02f}, Vector3::right(), 0.035f, k.half * 1.6f, 10);
            return {b.Build("Kit_BullBar"), true};
        case 1:  // winch bumper
            b.Box({0, y, z}, {k.half * 0.98f, 0.11f, 0.1f});
            b.Cylinder({-0.18f, y, z + 0.1f}, Vector3::right(), 0.07f, 0.36f, 12);
            b.Box({0, y + 0.13f, z + 0.04f}, {0.12f, 0.03f, 0.05f});
            return {b.Build("Kit_WinchBumper"), false};
        default:  // nudge bar
            for (float s : {-1.0f, 1.0f}) b.Box({s * 0.22f, y + 0.1f, z}, {0.025f, 0.2f, 0.025f});
            b.Box({0, y + 0.28f, z}, {0.26f, 0.025f, 0.025f});
            b.Box({0, y - 0.02f, z}, {0.3f, 0.03f, 0.04f});
            return {b.Build("Kit_NudgeBar"), false};
    }
}

Piece BackPart(int i, const Frame& k) {
    MeshBuilder b;
    // The rear is at negative z, so subtracting moves the part out behind the body.
    const float z = k.rear - 0.1f, y = k.bumperY;
    switch (i) {
        case 0:  // tube bumper
            b.Cylinder({-k.half * 0.95f, y, z}, Vector3::right(), 0.045f, k.half * 1.9f, 10);
            // The side tubes start at the bumper and run 0.3 forward, ending 0.2 inside the body's
            // rear, so the bumper looks attached.
            for (float s : {-1.0f, 1.0f}) b.Cylinder({s * k.half * 0.9f, y, z}, Vector3::forward(), 0.035f, 0.3f, 8);
            return {b.Build("Kit_TubeBumper"), true};
        case 1:  // step bumper
            b.Box({0, y, z}, {k.half * 0.96f, 0.09f, 0.08f});
            b.Box({0, y - 0.1f, z - 0.08f}, {0.3f, 0.015f, 0.12f});
            return {b.Build("Kit_StepBumper"), false};
        default:  // bumper with a towing receiver
            b.Box({0, y, z}, {k.half * 0.9f, 0.07f, 0.07f});
            b.Box({0, y - 0.06f, z - 0.15f}, {0.04f, 0.04f, 0.12f});
            // The pin starts at y - 0.02, the top face of the receiver box below it, and stands
            // 0.06 above it.
            b.Cylinder({0, y - 0.02f, z - 0.25f}, Vector3::up(), 0.03f, 0.06f, 10);
            return {b.Build("Kit_TowBumper"), false};
    }
}

Piece SnorkelPart(int i, const Frame& k) {
    MeshBuilder b;
    // The pipe stands just outside the right side near the cab's front, from 0.25 below the belt
    // to 0.08 above the roof.
    const float x = k.half + 0.05f, z = k.cabFront - 0.05f, y0 = k.belt - 0.25f, top = k.roof + 0.08f;
    const bool square = i == 1;
    // A box needs its middle and half height where the cylinder needs its foot and full length;
    // both span y0 to top.
    if (square) b.Box({x, (y0 + top) / 2, z}, {0.045f, (top - y0) / 2, 0.045f});
    else b.Cylinder({x, y0, z}, Vector3::up(), 0.045f, top - y0, 12);
    // The head, turned forward to take the air.
    b.Box({x, top + 0.04f, z + 0.04f}, {0.06f, 0.05f, 0.09f});
    // Parts 0 and 2 have the same round shape and differ only in finish.
    return {b.Build(square ? "Kit_SnorkelSquare" : "Kit_Snorkel"), i == 2};
}

Piece LightBarPart(int i, const Frame& k) {
    MeshBuilder b;
    const float y = k.roof + 0.06f, z = k.cabFront - 0.12f;
    b.Box({0, y - 0.03f, z}, {k.half * 0.8f, 0.02f, 0.03f});
    for (float s : {-1.0f, 1.0f}) b.Box({s * k.half * 0.75f, y - 0.05f, z - 0.05f}, {0.02f, 0.03f, 0.06f});
    // Part 0 has four lamps at -0.6, -0.2, 0.2 and 0.6 of the half width, part 1 two larger ones,
    // and part 2 a single long box.
    if (i == 0)
        for (int l = 0; l < 4; ++l)
            b.Cylinder({-k.half * 0.6f + float(l) * k.half * 0.4f, y + 0.05f, z - 0.02f}, Vector3::forward(), 0.07f, 0.08f, 12);
    else if (i == 1)
        for (float s : {-1.0f, 1.0f}) b.Cylinder({s * k.half * 0.35f, y + 0.07f, z - 0.03f}, Vector3::forward(), 0.1f, 0.1f, 14);
    else
        b.Box({0, y + 0.04f, z}, {k.half * 0.7f, 0.04f, 0.04f});
    return {b.Build("Kit_LampBar" + std::to_string(i)), i == 2};
}

}  // namespace

// Meant to run once per root, since it adds a controller and a "Kits" child each time.
// DirtyMaterials must already be on the root for the kit finishes to join it.
void FitKits(GameObject* root, const CarFigures& f) {
    static const MaterialPtr chrome = KitMaterial("KitChrome", Color(0.8f, 0.8f, 0.82f, 1), 0.9f, 0.85f);
    static const MaterialPtr black = KitMaterial("KitBlack", Color(0.07f, 0.07f, 0.07f, 1), 0.2f, 0.3f);
    // The parts' meshes, made once per car.
    static std::map<std::string, std::vector<std::vector<Piece>>> made;
    // The name is the whole key: figures with the same name but other sizes would get the meshes
    // built first.
    auto it = made.find(f.name);
    if (it == made.end()) {
        const Frame k = FrameOf(f);
        // All four groups are built even if the car offers fewer; the price lists are checked only
        // when the objects are made.
        std::vector<std::vector<Piece>> groups(4);
        for (int i = 0; i < 3; ++i) {
            groups[0].push_back(FrontPart(i, k));
            groups[1].push_back(BackPart(i, k));
            groups[2].push_back(SnorkelPart(i, k));
            groups[3].push_back(LightBarPart(i, k));
        }
        it = made.emplace(f.name, std::move(groups)).first;
    }
    auto* controller = root->AddComponent<BodyPartsController>();
    controller->Car = root;
    controller->chrome = chrome;
    controller->black = black;
    GameObject* kits = GameObject::Create("Kits");
    kits->transform()->SetParent(root->transform(), false);
    const char* names[] = {"FrontKit", "BackKit", "SnorkelKit", "LightKit"};
    // Must stay in the order of names, groups and kitPrices, or a part would land in another
    // group's slot.
    Ref<BodyParts>* slots[] = {&controller->frontKit, &controller->backKit, &controller->snorkelKit,
                               &controller->lightKit};
    for (int g = 0; g < 4; ++g) {
        // An empty price list leaves the group unmade and its slot untouched. A filled one brings
        // all the built parts, whatever its length.
        if (f.kitPrices[std::size_t(g)].empty()) continue;
        GameObject* group = GameObject::Create(names[g]);
        group->transform()->SetParent(kits->transform(), false);
        auto* parts = group->AddComponent<BodyParts>();
        for (std::size_t i = 0; i < it->second[std::size_t(g)].size(); ++i) {
            const Piece& p = it->second[std::size_t(g)][i];
            GameObject* part = GameObject::Create(std::string(names[g]) + "_" + std::to_string(i + 1));
            part->transform()->SetParent(group->transform(), false);
            part->AddComponent<MeshFilter>()->SetSharedMesh(p.mesh);
            part->AddComponent<MeshRenderer>()->SetSharedMaterial(p.chrome ? chrome : black);
            part->SetActive(false);
            // Parts are added in index order, so a position in items matches the same position in
            // the group's prices.
            parts->items.emplace_back(part);
        }
        *slots[g] = parts;
    }
    if (auto* dirt = root->GetComponent<DirtyMaterials>()) {
        dirt->materials.push_back(chrome);
        dirt->materials.push_back(black);
    }
}

}  // namespace content

// The garage's room round the displayed car: a concrete floor with a parking bay painted on it, walls
// with a roller door, a workbench, shelves and a tyre stack, and lamps hanging over the car. The walls
// cast no shadow: the sun stands in for the skylights, and the orbit camera looks over the walls.
#include "content/cars/CarMeshes.h"
#include "content/scenes/SceneParts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace content::parts {

namespace {

using namespace engine;

GameObject* Block(GameObject* parent, const std::string& name, const Vector3& centre, const Vector3& size,
                  const Color& color, float gloss = 0.1f, bool solid = false) {
    GameObject* g = Slab(name, centre, size, color, solid);
    // Placed in the parent's frame (the room's is the world's; the bay's turns with the car).
    g->transform()->SetParent(parent->transform(), false);
    auto* r = g->GetComponent<MeshRenderer>();
    r->shadowCastingMode = ShadowCastingMode::Off;
    r->sharedMaterial()->SetFloat("_Glossiness", gloss);
    return g;
}

}  // namespace

GameObject* GarageRoom(float carHeading) {
    GameObject* room = GameObject::Create("GarageRoom");
    const float half = 12, height = 5.5f;
    const Color concrete(0.36f, 0.37f, 0.38f, 1), wall(0.62f, 0.6f, 0.55f, 1), trim(0.22f, 0.24f, 0.27f, 1);
    // The car stands on the floor.
    Block(room, "GarageFloor", {0, -0.1f, 0}, {2 * half, 0.2f, 2 * half}, concrete, 0.25f, true);
    // The bay the car stands in, turned with it: two side lines, a stop line in front, hatching beside.
    GameObject* bay = GameObject::Create("Bay");
    bay->transform()->SetParent(room->transform(), false);
    bay->transform()->SetLocalEulerAngles({0, carHeading, 0});
    const Color paint(0.95f, 0.78f, 0.12f, 1);
    for (float x : {-1.9f, 1.9f}) Block(bay, "BayLine", {x, 0.005f, 0}, {0.12f, 0.01f, 6.4f}, paint, 0.3f);
    Block(bay, "StopLine", {0, 0.005f, 3.3f}, {3.92f, 0.01f, 0.12f}, paint, 0.3f);
    for (int i = 0; i < 5; ++i) {
        GameObject* hatch = Block(bay, "Hatch", {-2.6f, 0.005f, 2.6f - float(i) * 0.5f}, {0.7f, 0.01f, 0.1f}, paint, 0.3f);
        hatch->transform()->SetLocalEulerAngles({0, 45, 0});
    }
    // Walls, a skirting and the roller door in the back wall.
    Block(room, "BackWall", {0, height / 2, half}, {2 * half, height, 0.3f}, wall);
    Block(room, "FrontWall", {0, height / 2, -half}, {2 * half, height, 0.3f}, wall);
    Block(room, "LeftWall", {-half, height / 2, 0}, {0.3f, height, 2 * half}, wall);
    Block(room, "RightWall", {half, height / 2, 0}, {0.3f, height, 2 * half}, wall);
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side < 2;
        const float at = (side % 2 ? -1.0f : 1.0f) * (half - 0.2f);
        Block(room, "Skirting", alongX ? Vector3{0, 0.15f, at} : Vector3{at, 0.15f, 0},
              alongX ? Vector3{2 * half, 0.3f, 0.1f} : Vector3{0.1f, 0.3f, 2 * half}, trim);
    }
    for (int i = 0; i < 9; ++i)
        Block(room, "DoorSlat", {0, 0.3f + float(i) * 0.42f, half - 0.18f}, {5.2f, 0.36f, 0.06f},
              Color(0.5f, 0.53f, 0.56f, 1), 0.4f);
    Block(room, "DoorFrame", {0, 3.95f, half - 0.2f}, {5.6f, 0.25f, 0.1f}, trim);
    // A workbench with a pegboard, shelves with boxes, a stack of tyres.
    Block(room, "Bench", {-half + 0.6f, 0.9f, -4}, {1.0f, 0.08f, 3.5f}, Color(0.45f, 0.3f, 0.18f, 1));
    for (float z : {-5.6f, -2.4f}) Block(room, "BenchLeg", {-half + 0.6f, 0.45f, z}, {0.9f, 0.9f, 0.08f}, trim);
    Block(room, "Pegboard", {-half + 0.17f, 2.0f, -4}, {0.04f, 1.4f, 3.3f}, Color(0.68f, 0.55f, 0.38f, 1));
    for (int i = 0; i < 6; ++i)
        Block(room, "Tool", {-half + 0.22f, 1.75f + float(i % 2) * 0.5f, -5.2f + float(i) * 0.45f},
              {0.05f, 0.35f, 0.08f}, Color(0.7f, 0.12f, 0.1f, 1), 0.5f);
    for (int shelf = 0; shelf < 3; ++shelf) {
        Block(room, "Shelf", {half - 0.5f, 0.6f + float(shelf) * 1.1f, 4}, {0.8f, 0.05f, 4}, trim);
        for (int b = 0; b < 3; ++b)
            Block(room, "Box", {half - 0.5f, 0.85f + float(shelf) * 1.1f, 2.6f + float(b) * 1.3f + float(shelf % 2) * 0.3f},
                  {0.6f, 0.45f, 0.7f}, Color(0.55f, 0.42f, 0.26f, 1));
    }
    auto tyreMesh = Tyre(0.4f, 0.27f, 0.22f, 14, 0.08f);
    for (int t = 0; t < 4; ++t) {
        GameObject* tyre = Block(room, "TyreStack", {half - 1.2f, 0.15f + float(t) * 0.28f, -7}, {1, 1, 1},
                                 Color(0.08f, 0.08f, 0.09f, 1), 0.2f);
        tyre->GetComponent<MeshFilter>()->SetSharedMesh(tyreMesh);
        tyre->transform()->SetLocalEulerAngles({0, float(t) * 25, 90});
    }
    // Lamps over the car: bright tubes in dark housings, each a point light.
    for (float z : {-3.0f, 3.0f}) {
        Block(room, "LampHousing", {0, 4.6f, z}, {2.6f, 0.12f, 0.35f}, trim);
        GameObject* tube = Block(room, "LampTube", {0, 4.52f, z}, {2.4f, 0.06f, 0.2f}, Color(1, 1, 0.95f, 1));
        tube->GetComponent<MeshRenderer>()->sharedMaterial()->SetColor("_EmissionColor", Color(1.6f, 1.55f, 1.4f, 1));
        for (float x : {-1.2f, 1.2f}) Block(room, "LampCable", {x, 5.05f, z}, {0.02f, 0.9f, 0.02f}, trim);
        GameObject* light = GameObject::Create("GarageLamp");
        light->transform()->SetParent(room->transform(), false);
        light->transform()->SetPosition({0, 4.3f, z});
        auto* l = light->AddComponent<Light>();
        l->type = LightType::Point;
        l->color = Color(1, 0.96f, 0.88f, 1);
        l->intensity = 1.3f;
        l->range = 9;
    }
    return room;
}

}  // namespace content::parts

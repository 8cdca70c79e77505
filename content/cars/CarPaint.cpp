/*
 * Prepares a car template's root and its "Body" for decal painting, with the shell's own mesh
 * serving a second time as the collision surface. The connector on the root gathers that collider,
 * the car's Rigidbody and two painter objects. The shell mesh and the Rigidbody are looked up
 * here, so both must be on the car beforehand.
 */
#include "content/cars/CarPaint.h"

#include "engine/core/Transform.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/garage/CarDecals.h"
#include "game/garage/CarPaint.h"

namespace content {

using namespace engine;

void FitPaint(GameObject* root, const CarFigures& f) {
    Transform* bodyT = root->transform()->Find("Body");
    auto* filter = bodyT ? bodyT->GetComponent<MeshFilter>() : nullptr;
    // Checked before anything is added, so a car without a shell mesh gets none of the paint
    // parts.
    if (!filter || !filter->sharedMesh()) return;
    GameObject* body = bodyT->gameObject();

    auto* paintable = body->AddComponent<PaintableTexture>();
    paintable->textureName = "_2Decal";
    paintable->saveName = f.name;

    auto* list = root->AddComponent<MaterialList>();
    list->BODY = body;
    list->CarKey = f.key;

    GameObject* surface = GameObject::Create("PaintSurface");
    // Parented with no offset, so the collider coincides with the drawn shell.
    surface->transform()->SetParent(bodyT, false);
    auto* shot = surface->AddComponent<MeshCollider>();
    shot->SetEnabled(false);
    shot->SetSharedMesh(filter->sharedMesh());

    auto* connect = root->AddComponent<PaintV2DecalBodyConnect>();
    connect->meshCollider = shot;
    connect->carRigid = root->GetComponent<Rigidbody>();
    GameObject* painter = GameObject::Create("PaintObj");
    painter->transform()->SetParent(root->transform(), false);
    painter->AddComponent<DecalPainter>();
    connect->PaintObj = painter;
    GameObject* mirror = GameObject::Create("MirrorObj");
    mirror->transform()->SetParent(root->transform(), false);
    mirror->AddComponent<DecalPainter>()->mirrorPlane = root->transform();
    // Starts inactive, while the first painter is left active.
    mirror->SetActive(false);
    connect->MirrorObj = mirror;
}

}  // namespace content

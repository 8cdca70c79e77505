/*
 * Small behaviours that each act in one lifecycle call: three move their own transform every
 * frame, and the other two set up rendering once.
 */
#include "game/ambience/SceneBehaviours.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatching.h"

using namespace engine;

void MillRotate::Update() { transform()->Rotate(Vector3(0, 0, RotateSpeed * Time::deltaTime()), Space::Self); }

void RotateY::Update() {
    Vector3 e = transform()->eulerAngles();
    // The frame time itself is added as degrees, so a full turn takes 360 s; pitch and roll are
    // written back as read.
    transform()->SetEulerAngles({e.x, e.y + Time::deltaTime(), e.z});
}

void FixedObject::Update() {
    if (!target) return;
    Transform* t = target->transform();
    if (posFix) transform()->SetPosition(t->position());
    if (rotFix) transform()->SetRotation(t->rotation());
}

void MyLOD::Start() {
    if (Lod0) Lod0->SetEnabled(true);
    if (Lod1) Lod1->SetEnabled(false);
}

void BatchingUtility::Awake() { StaticBatchingUtility::Combine(gameObject()); }

/*
 * Reports the first car hit on an object to the rock climb and shows a penalty dialog, then stands
 * the object up again on restart or exit. The collion flag links the two: a hit sets it and Stand
 * clears it.
 */
#include "game/events/Coni.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/events/EventModes.h"
#include "game/events/GameEventManager.h"
#include "game/garage/Dialog.h"

using namespace engine;

void Coni::OnEnable() {
    Listen(GameEventManager::onRestart, [this] { Stand(); });
    Listen(GameEventManager::onExit, [this] { Stand(); });
}

// Climbs four parents to find the RockClimbing; a shorter chain leaves rock null, and hits then
// only open the dialog.
void Coni::Start() {
    Transform* t = transform();
    for (int up = 0; up < 4 && t; ++up) t = t->parent();
    rock = t ? t->gameObject()->GetComponent<RockClimbing>() : nullptr;
}

void Coni::OnCollisionEnter(const Collision& collision) {
    if (collion || !collision.gameObject || !collision.gameObject->CompareTag("Car")) return;
    collion = true;
    if (rock) rock->ConiCollision();
    if (Dialog::Instance) Dialog::Instance->NegativeOpen(kPenaltyKey, kPenaltyKey, kPenaltyKey);
}

// The parent's pose serves as the standing place. Both velocities are cleared so that the object
// does not carry on moving from the hit.
void Coni::Stand() {
    Transform* parent = transform()->parent();
    if (parent) transform()->SetPositionAndRotation(parent->position(), parent->rotation());
    if (auto* body = GetComponent<Rigidbody>()) {
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
    }
    collion = false;
}

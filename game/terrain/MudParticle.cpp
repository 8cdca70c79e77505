/*
 * OnPin ties the clump to a wheel, and Update then watches that wheel's speed until the clump is
 * destroyed.
 */
#include "game/terrain/MudParticle.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/vehicle/WheelController.h"

using namespace engine;

void MudParticle::OnPin(WheelController* _wheel) {
    if (!meshCollider) meshCollider = GetComponent<Collider>();
    if (Collider* c = meshCollider.get()) c->SetEnabled(false);
    wheel = _wheel;
    // MudParticleSystem reads this flag to leave a clump already taken alone.
    en = true;
}

void MudParticle::Update() {
    if (!en) return;
    WheelController* w = wheel.get();
    // Signed: spinning backwards never flings it off.
    if (w && w->rpm() > kFlingRpm) Destroy(gameObject());
}

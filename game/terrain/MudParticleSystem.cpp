/*
 * Checks each grounded wheel's contact every frame and hands an unclaimed clump to that wheel
 * through MudParticle::OnPin.
 */
#include "game/terrain/MudParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/terrain/MudParticle.h"

using namespace engine;

void MudParticleSystem::Update() {
    VehicleController* car = vc.get();
    if (!car || !car->engine.isRunning()) return;
    for (WheelController* w : car->wheels()) {
        if (!w->isGrounded()) continue;
        GameObject* under = w->wheelHit().gameObject();
        if (!under || !under->CompareTag("MudParticle")) continue;
        auto* clump = under->GetComponent<MudParticle>();
        // Without the en test, a second wheel touching the clump would take it over.
        if (!clump || clump->en) continue;
        clump->OnPin(w);
        // A wheel without a visual still pins the clump, which then keeps its old parent.
        if (GameObject* visual = w->visual.get()) under->transform()->SetParent(visual->transform(), true);
    }
}

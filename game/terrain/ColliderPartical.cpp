/*
 * Turns water contact into a burst of particles: entering and leaving both go through Splash,
 * which needs the vehicle found in OnEnable.
 */
#include "game/terrain/ColliderPartical.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"
#include "engine/vehicle/VehicleController.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void ColliderPartical::OnEnable() {
    // The car this part belongs to; a part placed apart from a car follows the
    // scene's current car.
    vc = GetComponentInParent<VehicleController>();
    if (!vc && SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR)
        vc = SceneCarLoader::Instance->LOADED_CAR->GetComponentInChildren<VehicleController>(true);
}

void ColliderPartical::OnTriggerEnter(Collider& other) {
    Splash(other);
}
void ColliderPartical::OnTriggerExit(Collider& other) {
    Splash(other);
}

void ColliderPartical::Splash(Collider& other) {
    if (!other.CompareTag("Water") || !vc) return;
    // The result is cut to a whole number: at 45 km/h with particalEmit 10 it is 13.5, so 13
    // particles. Below about 3.3 km/h it is 0, and ParticalEmit then emits nothing.
    ParticalEmit(int(vc->speedKmh() * float(particalEmit) * 0.03f));
}

void ColliderPartical::ParticalEmit(int amount) {
    if (ParticleSystem* ps = waterpartical.get(); ps && amount > 0) ps->Emit(amount);
}

/*
 * Sets startsize to full when a "Car" collider enters, then counts it down and hands it to the
 * particle system every frame.
 */
#include "game/terrain/BushEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/render/Effects.h"

using namespace engine;

void BushEffect::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("Car")) startsize = startSize;
}

void BushEffect::Update() {
    if (startsize > 0) startsize -= Time::deltaTime();
    if (auto* ps = GetComponent<ParticleSystem>()) ps->main().startSize = startsize;
}

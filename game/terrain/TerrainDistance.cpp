/*
 * Collects the direct children as tiles in Awake, takes the car's transform from the ready event,
 * and in Update switches each tile by its distance to the car. Until a car is known the tiles keep
 * their state.
 */
#include "game/terrain/TerrainDistance.h"

#include "engine/core/GameObject.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void TerrainDistance::Awake() {
    Terrains.clear();
    Transform* t = transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) Terrains.emplace_back(t->GetChild(i)->gameObject());
}

void TerrainDistance::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) {
        if (car) carTransform = car->transform();
    });
}

void TerrainDistance::Update() {
    Transform* car = carTransform.get();
    if (!car) return;
    const Vector3 at = car->position();
    for (auto& tile : Terrains) {
        GameObject* g = tile.get();
        if (!g) continue;
        Vector3 p = g->transform()->position();
        Vector3 centre(p.x + center, p.y, p.z + center);
        bool near = Vector3::Distance(at, centre) < dinstanceLimit;
        // Calls SetActive only when the state changes, not every frame for every tile.
        if (g->activeSelf() != near) g->SetActive(near);
    }
}

/*
 * Remembers the car from the ready event, finds the surface map at start, and each frame turns the
 * surface at the car's position into label text.
 */
#include "game/terrain/IndicateSurfaceMap.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/flow/SceneCarLoader.h"

std::string IndicateSurfaceMap::Label(SurfaceType type) {
    // The maps' own custom kinds: water, and the winter map's ice.
    if (type == SurfaceType::CUSTOM01) return "WATER";
    if (type == SurfaceType::CUSTOM02) return "ICE";
    return SurfaceTypeName(type);
}

void IndicateSurfaceMap::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](engine::GameObject* car) {
        if (car) player = car->transform();
    });
}

void IndicateSurfaceMap::Start() {
    surfaceMap = engine::FindObjectOfType<SurfaceMap>();
}

void IndicateSurfaceMap::Update() {
    // Until map, label and player are all there, the label keeps its text.
    if (!surfaceMap || !outText || !player) return;
    outText->SetText(Label(surfaceMap->GetSurfaceType(player->position())));
}

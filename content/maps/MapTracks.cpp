/*
 * Creates one scene object holding a Skidmarks component and hands it a new track material once
 * the material's name and colour are set; each call adds another such object.
 */
#include "content/maps/MapTracks.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "game/terrain/Skidmarks.h"

namespace content {

void FitTracks() {
    engine::GameObject* g = engine::GameObject::Create("Skidmarks");
    auto* marks = g->AddComponent<Skidmarks>();
    // White: the sections' own colours are the tracks' colours.
    auto material = std::make_shared<engine::Material>("Skidmarks", engine::MaterialKind::Track);
    material->name = "Tracks";
    material->SetColor(engine::Color::white());
    marks->skidmarksMaterial = material;
}

}  // namespace content

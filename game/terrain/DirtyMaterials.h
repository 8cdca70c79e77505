#pragma once
// Mud on the car: a dirt amount 0 (clean) .. 1 (caked) that the map's ground detection raises on muddy
// ground and lowers in water. Once the map has set its mud colour, every frame writes the amount
// (scaled by the colour's alpha) into the body parts' own materials and the listed shared materials,
// and the plain amount into the tyre material in use.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

class WheelSetSystem;

class DirtyMaterials : public engine::Component {
  public:
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderer;
    // Shared materials that get dirty too (body kits add theirs).
    std::vector<engine::MaterialPtr> materials;
    engine::Ref<WheelSetSystem> wheelSetSystem;
    engine::Color dirtcolor = engine::Color::white();
    float dirtIntensity = 0;
    bool start = false;

    void Start() override;
    void Update() override;

    void SetColor(const engine::Color& color);
    // "_DirtIntensity" 0 into every listed material (the kits start clean).
    void SetMaterialDirty();

  private:
    WheelSetSystem* Wheels();
};

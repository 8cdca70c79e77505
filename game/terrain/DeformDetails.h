#pragma once
// How hard the wheels dig on each terrain texture layer of a deformable map.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

// Digging strength of one texture layer. Depths are in the terrain's normalised heights (0..1 of its
// full height).
struct DeformInfo {
    int GroundLayer = 0;
    // Depth removed per pass per m/s of wheel speed, at full texture weight.
    float DeformStep = 0;
    // Deepest a rut may go below the first ground, at full texture weight.
    float DeformLimit = 0;
    bool TextureEdit = false;
};

class DeformDetails : public engine::Component {
  public:
    static inline engine::Ref<DeformDetails> Instance;

    bool TerrainSlideEn = false;
    float BrushLayer_0 = 0, BrushLayer_1 = 0, BrushLayer_2 = 0;
    std::vector<DeformInfo> GroundList;

    void Awake() override { Instance = this; }

    // The first entry for that layer, else the first entry of the list. std::out_of_range when the list
    // is empty.
    const DeformInfo& GetGroundData(int groundIndex) const;
};

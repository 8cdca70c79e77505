#pragma once
// A full copy of a terrain's data: sizes and resolutions, texture layers, detail prototypes, grass
// settings, and every height, texture weight and detail density. Trees are not copied.
#include <memory>

#include "engine/terrain/TerrainData.h"

class TerrainDataCloner {
  public:
    TerrainDataCloner() = delete;
    static std::shared_ptr<engine::TerrainData> Clone(const engine::TerrainData& source);
};

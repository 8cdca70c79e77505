#pragma once
// Pictures made in code until painted ones exist: tiling ground textures (grass, mud, rock, gravel)
// from value noise at two scales between a dark and a light colour. The same arguments give the same
// picture.
#include <cstdint>
#include <memory>

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

namespace engine::ProceduralTexture {

// size: pixels per side (a power of two keeps the tiling exact); grain: how fine the detail is, 1 for
// an even mottle, higher for gravel-like speckle.
std::shared_ptr<Texture2D> Ground(const Color& dark, const Color& light, int size, std::uint32_t seed, float grain = 1);

}  // namespace engine::ProceduralTexture

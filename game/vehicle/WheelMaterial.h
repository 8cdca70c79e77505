#pragma once
// The car's tyre renderers, in wheel order, for the surface effects of the map.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

class WheelMaterial : public engine::Component {
  public:
    std::vector<engine::Ref<engine::MeshRenderer>> tiremesh;
};

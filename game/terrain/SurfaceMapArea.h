#pragma once
// One area of a surface map as it is authored: a polygon of marker points (the children of the child
// "Markers") and the kind of ground inside it. The surface map tool cuts each area into triangles.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector3.h"
#include "game/terrain/SurfaceMapNode.h"

class SurfaceMapArea : public engine::Component {
  public:
    static inline const std::string version = "1.1.159";
    // A new area starts as a triangle of this radius.
    static constexpr float kNewCornerDistance = 10;

    SurfaceType surfaceType = SurfaceType::TARMAC;
    engine::Ref<engine::Transform> m_markers;
    engine::Transform* markers() const { return m_markers.get(); }

    // Finds or makes "Markers" and gives it at least three corners.
    void Awake() override;

    // The polygon's ground points (x and z of each marker, without duplicates, clockwise seen from above)
    // and its triangles as index triples into them, clockwise too. False, with nothing cut, when there are
    // fewer than three markers or distinct points, or when the outline crosses itself.
    bool Generate(std::vector<engine::Vector3>& vertices, std::vector<int>& triangles) const;

    // The cutting behind Generate: outline in, outline as used (y 0, no duplicates, clockwise) out.
    static bool Triangulate(std::vector<engine::Vector3>& outline, std::vector<int>& triangles);
};

#pragma once
// The map's surface map: which kind of ground lies at any point seen from above, read from the map's
// surface map file on the first frame (see SurfaceMapNode.h for the file). A file that is broken is
// reported on the console and the map stays empty, so every point reads as the default surface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "game/terrain/SurfaceMapNode.h"

// The bytes of a surface map file, as the scene hands them over.
using SurfaceMapAsset = std::shared_ptr<const std::vector<std::uint8_t>>;

class SurfaceMap : public engine::Component {
  public:
    static inline const std::string version = "1.1.159";
    // How long the triangles stay drawn after loading, and their colours by kind (others magenta).
    static constexpr float kLinesSeconds = 3;

    SurfaceType defaultSurface = SurfaceType::DIRT;
    SurfaceMapAsset surfaceMap;
    std::unique_ptr<SurfaceMapNode> quadTree;

    void Start() override;

    // Reads surfaceMap into quadTree (empty when there is no file, it is 1 byte or less, or it is
    // broken) and draws the triangles for kLinesSeconds.
    void Load();
    // The kind at a world position (x and z); defaultSurface where no triangle covers it.
    SurfaceType GetSurfaceType(const engine::Vector3& position) const;
};

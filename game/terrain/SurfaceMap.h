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
    // How long the triangles stay drawn after loading. They are a developer's look at the file, under
    // the ground, so only development builds (without NDEBUG) draw them.
    static constexpr float kLinesSeconds = 3;
    static bool drawLines;

    SurfaceType defaultSurface = SurfaceType::DIRT;
    SurfaceMapAsset surfaceMap;
    std::unique_ptr<SurfaceMapNode> quadTree;

    void Start() override;

    // Reads surfaceMap into quadTree (empty when there is no file, it is 1 byte or less, or it is
    // broken) and, when drawLines, draws the triangles for kLinesSeconds (kind 0 red, 1 blue, 2 yellow,
    // 3 green, others magenta).
    void Load();
    // The kind at a world position (x and z); defaultSurface where no triangle covers it.
    SurfaceType GetSurfaceType(const engine::Vector3& position) const;
};

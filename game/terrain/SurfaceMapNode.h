#pragma once
// The ground kinds of a map seen from above, as a quadtree: the root holds every ground triangle with
// its kind, and the leaves list (by index into the root's list) the triangles that overlap them.
//
// The surface map file, little-endian (int = int32, float = float32):
//   byte 0            not read (the writer puts 0 there)
//   then node records back to back, the root first, each child after its parent:
//     id, depth, minX, maxX, minY, maxY (floats; "Y" is world z), NW id, NE id, SW id, SE id (0 = none),
//     root only: triangle count, then per triangle ax, az, bx, bz, cx, cz (floats) and the kind (1 byte),
//     index count, then the indices into the root's triangles.
// A record becomes the NW (NE, SW, SE) child of the record that named its id in that slot.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Vector3.h"

enum class SurfaceType : int {
    TARMAC = 0,
    RACETARMAC = 1,
    GRAVEL = 2,
    DIRT = 3,
    MUD = 4,
    SNOW = 5,
    SAND = 6,
    GRASS = 7,
    CUSTOM01 = 100,
    CUSTOM02,
    CUSTOM03,
    CUSTOM04,
    CUSTOM05,
    CUSTOM06,
    CUSTOM07,
    CUSTOM08,
    CUSTOM09,
    CUSTOM10,
    CUSTOM11,
    CUSTOM12,
    CUSTOM13,
    CUSTOM14,
    CUSTOM15,
    CUSTOM16,
    CUSTOM17,
    CUSTOM18,
    CUSTOM19,
    CUSTOM20,
};

// Whether a number names one of the kinds.
bool IsSurfaceType(int value);
// "TARMAC", "CUSTOM01", ...
std::string SurfaceTypeName(SurfaceType type);
std::optional<SurfaceType> ParseSurfaceType(const std::string& name);

struct SurfaceMapTriangle {
    // Corners in world x and z (y is 0).
    engine::Vector3 a, b, c;
    SurfaceType type = SurfaceType::DIRT;

    // All three edge cross products of the point negative, or all non-negative. A triangle wound
    // clockwise seen from above, as the areas are cut, claims its edges and corners too.
    bool Contains(float x, float z) const;
};

class SurfaceMapNode {
  public:
    static constexpr int maxDepth = 10;
    static constexpr int maxTriangles = 24;

    int id = 0;
    // Kept above every id read or built, so new nodes never take a used id.
    static inline int idCounter = 0;
    // Filled on the root only.
    std::vector<SurfaceMapTriangle> triangles;
    // Indices into the root's triangles.
    std::vector<int> triangleIndexes;
    int currentDepth = 0;
    SurfaceMapNode* baseNode = nullptr;
    std::unique_ptr<SurfaceMapNode> NW, NE, SW, SE;
    int NWid = 0, NEid = 0, SWid = 0, SEid = 0;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;

    // Bounds inclusive.
    bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minY && z <= maxY; }

    // The kind at a point, searching from this node as the root: down through the first child (NW, NE,
    // SW, SE) whose bounds hold the point while a node lists no triangles, then the first listed
    // triangle that holds it. Nothing when the search ends without one.
    std::optional<SurfaceType> Find(float x, float z) const;

    // Reads a whole file. A file of 0 or 1 byte is an empty map: null and no error. Anything broken (cut
    // short, a count past the bytes left, a child naming itself or a node before it, an index past the
    // triangles, bounds that are not numbers, a depth past maxDepth, ...) gives null and says what and
    // where in `error`.
    static std::unique_ptr<SurfaceMapNode> Read(std::span<const std::uint8_t> file, std::string& error);
    // The file of the tree under this root: records in depth-first order NW, NE, SW, SE.
    std::vector<std::uint8_t> Write() const;
    // The tree over the triangles, in their order (where they overlap, the earlier one wins): a node
    // holding more than maxTriangles splits into quadrants down to maxDepth; quadrants that no triangle
    // touches are left out; a node whose split would not thin any quadrant stays a leaf. Ids are
    // 1, 2, ... in file order.
    static std::unique_ptr<SurfaceMapNode> Build(std::vector<SurfaceMapTriangle> triangles);

  private:
    void Split(const std::vector<int>& indices, int& nextId);
};

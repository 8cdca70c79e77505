// Surface map files come with the map: a broken one must be refused without crashing or hanging, and
// whatever is accepted must answer lookups and write back to a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/terrain/SurfaceMapNode.h"

namespace {

float FloatAt(const std::uint8_t* data, std::size_t size, std::size_t at) {
    float f = 0;
    if (size >= 4) std::memcpy(&f, data + at % (size - 3), 4);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto tree = SurfaceMapNode::Read({data, size}, error);
    if (!tree) {
        if (size > 1 && error.empty()) __builtin_trap();
        return 0;
    }
    if (!error.empty()) __builtin_trap();
    std::vector<std::uint8_t> file = tree->Write();
    auto back = SurfaceMapNode::Read(file, error);
    if (!back || back->Write() != file) __builtin_trap();
    // Points at the corners and middle of the root, and a few taken from the input itself.
    const float xs[] = {tree->minX, tree->maxX, (tree->minX + tree->maxX) / 2, FloatAt(data, size, 1),
                        FloatAt(data, size, size / 2)};
    const float zs[] = {tree->minY, tree->maxY, (tree->minY + tree->maxY) / 2, FloatAt(data, size, 5),
                        FloatAt(data, size, size / 3)};
    for (float x : xs)
        for (float z : zs)
            if (tree->Find(x, z) != back->Find(x, z)) __builtin_trap();
    for (const SurfaceMapTriangle& t : tree->triangles) {
        float cx = (t.a.x + t.b.x + t.c.x) / 3, cz = (t.a.z + t.b.z + t.c.z) / 3;
        if (tree->Find(cx, cz) != back->Find(cx, cz)) __builtin_trap();
    }
    return 0;
}

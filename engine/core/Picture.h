#pragma once
// A picture decoded from a web reply or a file: 8-bit RGBA pixels, rows from the top, no padding.
// The drawing side uploads it as a texture.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top left.
    Color32 GetPixel(int x, int y) const;
};

// Limits that keep a hostile picture from taking the memory: a side and the pixel count.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr std::size_t kMaxPicturePixels = std::size_t(4096) * 4096;

// Decodes PNG or JPEG bytes. On failure returns false, leaves out empty and says why in error.
bool DecodePicture(std::span<const std::uint8_t> bytes, Picture& out, std::string* error = nullptr);

}  // namespace engine

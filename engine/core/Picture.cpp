#include "engine/core/Picture.h"

#include <cstring>
#include <limits>
#include <memory>

// Only the two formats the game downloads; the decoder's functions stay private to this file so another
// part of the engine may build its own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

Color32 Picture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool DecodePicture(std::span<const std::uint8_t> bytes, Picture& out, std::string* error) {
    out = {};
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (bytes.empty()) return fail("no picture data");
    if (bytes.size() > std::size_t(std::numeric_limits<int>::max())) return fail("picture data too large");
    int w = 0, h = 0, channels = 0;
    auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int len = int(bytes.size());
    if (!stbi_info_from_memory(data, len, &w, &h, &channels))
        return fail(std::string("not a PNG or JPEG picture (") + stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide ||
        std::size_t(w) * std::size_t(h) > kMaxPicturePixels)
        return fail("picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too large");
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, len, &w, &h, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) return fail(std::string("picture cannot be decoded (") + stbi_failure_reason() + ")");
    out.width = w;
    out.height = h;
    out.pixels.assign(pixels.get(), pixels.get() + std::size_t(w) * std::size_t(h) * 4);
    return true;
}

}  // namespace engine

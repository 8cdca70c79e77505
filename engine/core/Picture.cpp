#include "engine/core/Picture.h"

#include <algorithm>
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

namespace {

// The decoder builds each Huffman table into room for 256 codes without checking a table's sixteen
// counts against it, so a JPEG whose table claims more writes past the table. Every table (DHT segments
// before, between and after the scans) is checked here first; what cannot be walked is left to the
// decoder, which refuses it.
bool JpegTablesFit(std::span<const std::uint8_t> b) {
    // The decoder takes any run of 0xFF before a marker, the start-of-image one included.
    std::size_t i = 0;
    while (i < b.size() && b[i] == 0xFF) ++i;
    if (i == 0 || i >= b.size() || b[i] != 0xD8) return true;
    ++i;
    while (i + 1 < b.size()) {
        if (b[i] != 0xFF) {
            ++i;  // entropy-coded data of a scan
            continue;
        }
        std::uint8_t marker = b[i + 1];
        // Stuffed zero, fill bytes, restart markers and others without a length.
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
            i += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xD9 || i + 3 >= b.size()) return true;
        std::size_t length = std::size_t(b[i + 2]) << 8 | b[i + 3];
        if (length < 2) return true;
        std::size_t end = std::min(b.size(), i + 2 + length);
        if (marker == 0xC4) {
            // A table starts wherever the segment has bytes left, and the decoder reads its sixteen
            // counts even past the segment's end (past the data's end, as zeros).
            for (std::size_t t = i + 4; t < end;) {
                std::size_t codes = 0;
                for (std::size_t k = t + 1; k < std::min(b.size(), t + 17); ++k) codes += b[k];
                if (codes > 256) return false;
                t += 17 + codes;
            }
        }
        i += 2 + length;
    }
    return true;
}

}  // namespace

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
    if (!JpegTablesFit(bytes)) return fail("picture cannot be decoded (a Huffman table holds more than 256 codes)");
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

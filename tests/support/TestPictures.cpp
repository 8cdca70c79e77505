/*
 * Makes small encoded pictures in memory for tests: pixels are filled in by rule, and
 * stb_image_write hands the encoded bytes to Append, which gathers them in a string.
 */
#include "support/TestPictures.h"

#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace testsupport {

namespace {
// The encoder may call this several times for one picture, so it has to add to the string and not
// replace it.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}
}  // namespace

std::string CheckerPng(int width, int height) {
    std::vector<std::uint8_t> px(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * width + x) * 4];
            // Pixel (0,0) is opaque red, (1,0) white with alpha 128, and so on alternately, which
            // shows up swapped channels or lost alpha.
            bool red = (x + y) % 2 == 0;
            p[0] = 255;
            p[1] = red ? 0 : 255;
            p[2] = red ? 0 : 255;
            p[3] = red ? 255 : 128;
        }
    std::string out;
    stbi_write_png_to_func(&Append, &out, width, height, 4, px.data(), width * 4);
    return out;
}

std::string FlatJpeg(int width, int height, int r, int g, int b) {
    std::vector<std::uint8_t> px(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < px.size(); i += 3) {
        px[i] = std::uint8_t(r);
        px[i + 1] = std::uint8_t(g);
        px[i + 2] = std::uint8_t(b);
    }
    std::string out;
    // JPEG is lossy even at quality 95, so decoded colours should be compared with some tolerance.
    stbi_write_jpg_to_func(&Append, &out, width, height, 3, px.data(), 95);
    return out;
}

}  // namespace testsupport

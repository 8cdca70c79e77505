/*
 * Keeps a texture's pixels in one array, row by row from the bottom, and does the reads, writes,
 * copies and PNG conversion on it. Single-pixel reads go through Wrap, which turns a coordinate
 * outside the picture into a valid index, while writes outside are dropped. Reinitialize and
 * LoadImage raise the version themselves; SetPixel, SetPixels32, Fill and ReadPixels leave that to
 * Apply, so many edits can share one upload.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Picture.h"
#include "engine/render/RenderTexture.h"

// The PNG writer, private to this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

// At least 1 each way, which keeps the modulo in Wrap from dividing by zero.
Texture::Texture(int w, int h) : width_(std::max(w, 1)), height_(std::max(h, 1)) {}

std::size_t Texture::Wrap(int x, int y) const {
    auto one = [this](int v, int n) {
        switch (wrapMode) {
            case TextureWrapMode::Clamp: return std::clamp(v, 0, n - 1);
            case TextureWrapMode::Mirror: {
                // The pattern repeats every 2n texels and its second half runs backwards: with n =
                // 4, v = 5 gives index 2, and v = -1 gives p = 7 and index 0.
                int p = ((v % (2 * n)) + 2 * n) % (2 * n);
                return p < n ? p : 2 * n - 1 - p;
            }
            case TextureWrapMode::Repeat:
            // C++ keeps the sign in a remainder, hence the second modulo: with n = 4, -1 stays -1
            // at first, then becomes 3.
            default: return ((v % n) + n) % n;
        }
    };
    return std::size_t(one(y, height_)) * std::size_t(width_) + std::size_t(one(x, width_));
}

// The format is only recorded; the pixels are Color32 whatever it says.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool)
    : Texture(width, height), format_(format), pixels_(std::size_t(width_) * std::size_t(height_)) {}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c;
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Texel centres lie at halves, hence the 0.5: at width 4, u = 0.5 gives fx = 1.5, an even mix
    // of texels 1 and 2. At u = 0 the left neighbour is texel -1, which the wrap mode resolves.
    float fx = u * float(width_) - 0.5f, fy = v * float(height_) - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    Color a = GetPixel(x0, y0), b = GetPixel(x0 + 1, y0), c = GetPixel(x0, y0 + 1), d = GetPixel(x0 + 1, y0 + 1);
    return Color::LerpUnclamped(Color::LerpUnclamped(a, b, tx), Color::LerpUnclamped(c, d, tx), ty);
}

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    // Wrap works out indices from width and height, so a list of another length would break later
    // reads.
    if (pixels.size() != pixels_.size()) return false;
    pixels_ = pixels;
    return true;
}

void Texture2D::Fill(const Color32& c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Texture2D::Reinitialize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.assign(std::size_t(width_) * std::size_t(height_), Color32{});
    ++version_;
}

bool Texture2D::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
    RenderTexture* rt = RenderTexture::active();
    if (!rt) return false;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j, dx = destX + i, dy = destY + j;
            // Each pixel is tested against both textures, so a rectangle may hang over an edge and
            // the part that overlaps still lands in its place.
            if (sx < 0 || sy < 0 || sx >= rt->width() || sy >= rt->height()) continue;
            if (dx < 0 || dy < 0 || dx >= width_ || dy >= height_) continue;
            pixels_[std::size_t(dy) * std::size_t(width_) + std::size_t(dx)] =
                rt->pixels()[std::size_t(sy) * std::size_t(rt->width()) + std::size_t(sx)];
        }
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> rgba(pixels_.size() * 4);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Color32& c = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
            // Flips the rows: at height 4, row 0 goes to output row 3.
            std::size_t o = (std::size_t(height_ - 1 - y) * std::size_t(width_) + std::size_t(x)) * 4;
            rgba[o] = c.r;
            rgba[o + 1] = c.g;
            rgba[o + 2] = c.b;
            rgba[o + 3] = c.a;
        }
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            // Appends, so the result is whole however many pieces the encoder delivers.
            auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
            auto* p = static_cast<std::uint8_t*>(data);
            v->insert(v->end(), p, p + size);
        },
        &out, width_, height_, 4, rgba.data(), width_ * 4);
    return out;
}

bool Texture2D::LoadImage(const std::vector<std::uint8_t>& bytes) {
    Picture pic;
    if (!DecodePicture(bytes, pic)) return false;
    width_ = pic.width;
    height_ = pic.height;
    pixels_.assign(std::size_t(width_) * std::size_t(height_), Color32{});
    // Pictures come top row first; textures keep the bottom row first.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = pic.GetPixel(x, height_ - 1 - y);
    ++version_;
    return true;
}

}  // namespace engine

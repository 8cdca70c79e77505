#pragma once
// Textures as scene data: a CPU copy of every pixel that tests, the game and the GL backend read.
// Pixel (0, 0) is the bottom-left corner; `version` grows with every change the backend must upload.
// Textures are shared assets, held by std::shared_ptr.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureFormat { RGBA32, ARGB32, RGB24, Alpha8, RFloat, RGBAFloat, RGBAHalf };

class Texture {
public:
    virtual ~Texture() = default;

    std::string name;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint64_t version() const { return version_; }

protected:
    Texture(int w, int h);
    // Index of (x, y) after the wrap mode (Repeat wraps, Clamp holds the edge, Mirror reflects).
    std::size_t Wrap(int x, int y) const;
    int width_ = 0, height_ = 0;
    std::uint64_t version_ = 1;
};

class RenderTexture;

// An 8-bit RGBA picture.
class Texture2D : public Texture {
public:
    // Sizes below 1 become 1. New pixels are clear (0, 0, 0, 0), so an unfilled decal layer shows nothing.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

    TextureFormat format() const { return format_; }

    Color GetPixel(int x, int y) const { return pixels_[Wrap(x, y)]; }
    Color32 GetPixel32(int x, int y) const { return pixels_[Wrap(x, y)]; }
    // Outside the texture nothing is written.
    void SetPixel(int x, int y, const Color& c);
    // u, v in 0..1 (wrapped by the wrap mode), bilinear between the four nearest texel centres.
    Color GetPixelBilinear(float u, float v) const;
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    // Must hold width x height pixels, rows bottom first; otherwise nothing changes and false is returned.
    bool SetPixels32(const std::vector<Color32>& pixels);
    void Fill(const Color32& c);
    // Marks the pixels for upload.
    void Apply() { ++version_; }
    // Reallocates to the new size with clear pixels.
    void Reinitialize(int width, int height);

    // Copies the given rectangle of the active render texture (RenderTexture::active()) to (destX, destY);
    // parts outside either texture are skipped. False when no render texture is active.
    bool ReadPixels(int x, int y, int w, int h, int destX, int destY);

    // PNG bytes of the picture (top row first, as the file format wants).
    std::vector<std::uint8_t> EncodeToPNG() const;
    // Decodes PNG or JPEG bytes and takes their size; broken data leaves the texture unchanged and
    // returns false.
    bool LoadImage(const std::vector<std::uint8_t>& bytes);

private:
    TextureFormat format_;
    std::vector<Color32> pixels_;
};

}  // namespace engine

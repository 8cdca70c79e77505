#include "engine/render/ProceduralTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::ProceduralTexture {

namespace {

float Hash(int x, int y, std::uint32_t seed) {
    auto h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / float(0xffffff);
}

// Value noise on a lattice of `cells` per side that wraps, so the picture tiles.
float Noise(float u, float v, int cells, std::uint32_t seed) {
    float x = u * float(cells), y = v * float(cells);
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

}  // namespace

std::shared_ptr<Texture2D> Ground(const Color& dark, const Color& light, int size, std::uint32_t seed, float grain) {
    size = std::clamp(size, 4, 2048);
    auto tex = std::make_shared<Texture2D>(size, size);
    tex->wrapMode = TextureWrapMode::Repeat;
    tex->filterMode = FilterMode::Bilinear;
    std::vector<Color32> px(std::size_t(size) * std::size_t(size));
    int fine = std::max(4, int(32 * grain));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            float n = 0.45f * Noise(u, v, 4, seed) + 0.3f * Noise(u, v, 12, seed + 1) + 0.25f * Noise(u, v, fine, seed + 2);
            Color c = Color::LerpUnclamped(dark, light, std::clamp((n - 0.2f) / 0.6f, 0.0f, 1.0f));
            c.a = 1;
            px[std::size_t(y) * std::size_t(size) + std::size_t(x)] = c;
        }
    tex->SetPixels32(px);
    return tex;
}

}  // namespace engine::ProceduralTexture

/*
 * Builds the cloud picture on the CPU and uploads it as a GL texture, so a GL context must be
 * current. Lattice hashes a cell corner to a fixed value, Noise blends the four corners around a
 * point, and MakeCloudTexture adds up five octaves for each texel. The seeds are constant, so each
 * call makes the same picture.
 */
#include "engine/render/gl/GlClouds.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

constexpr int kSize = 256;

// Value noise on a lattice of `period` cells that wraps, so the picture tiles.
float Lattice(int x, int z, int period, std::uint32_t seed) {
    // Corner `period` becomes corner 0 before hashing, which closes the seam.
    x = ((x % period) + period) % period;
    z = ((z % period) + period) % period;
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffff) / 65535.0f;
}

float Noise(float x, float z, int period, std::uint32_t seed) {
    const int ix = int(std::floor(x)), iz = int(std::floor(z));
    float tx = x - float(ix), tz = z - float(iz);
    // Smoothstep: the slope is zero at both ends, so cell borders show no crease.
    tx = tx * tx * (3 - 2 * tx);
    tz = tz * tz * (3 - 2 * tz);
    const float a = Lattice(ix, iz, period, seed), b = Lattice(ix + 1, iz, period, seed);
    const float c = Lattice(ix, iz + 1, period, seed), d = Lattice(ix + 1, iz + 1, period, seed);
    return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
}

}  // namespace

GLuint MakeCloudTexture() {
    std::vector<std::uint8_t> px(std::size_t(kSize) * kSize);
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) {
            float sum = 0, amp = 0.5f, norm = 0;
            for (int o = 0, period = 4; o < 5; ++o, period *= 2) {
                // Cells per texel: at period 4 this is 4 / 256, so the 256 columns span exactly 4
                // cells and the octave tiles.
                const float s = float(period) / kSize;
                sum += amp * Noise(float(c) * s, float(r) * s, period, 17u + std::uint32_t(o));
                norm += amp;
                amp *= 0.5f;
            }
            // The five weights add up to 0.96875; dividing by them restores the full 0..1 range.
            px[std::size_t(r) * kSize + std::size_t(c)] = std::uint8_t(std::lround(sum / norm * 255));
        }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Fits one-byte texels at any width; GL's default of 4 is put back afterwards for other
    // uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

}  // namespace engine

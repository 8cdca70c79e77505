/*
 * Makes pictures on the CPU in two ways: tiling noise blended between two colours, and shapes laid
 * onto a float buffer with straight alpha. A shape method supplies a bounding box, a signed
 * distance (negative inside, in pixels) and a colour function, and Paint turns these into cover,
 * blending or cutting. Shapes take effect in call order, and the cutting switch holds until it is
 * set again. Pixels works on a copy, so painting can go on after an export.
 */
#include "engine/render/ProceduralTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::ProceduralTexture {

namespace {

// Unsigned arithmetic wraps by definition, so large or negative inputs are fine and the result
// repeats for the same arguments. The low 24 bits fit a float exactly, which gives 0..1 with both
// ends possible.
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
    // Smoothstep has zero slope at 0 and 1, so neighbouring cells meet without a visible crease. A
    // fraction of 0.25 becomes 0.0625 * 2.5 = 0.15625.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // The second modulo brings negative indices into range too: with 4 cells, -1 becomes 3 and 4
    // becomes 0. The right edge thus blends towards the same lattice values that the left edge
    // starts from.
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
    // Grain 1 gives 32 cells per side and grain 3 gives 96; small or negative grains stop at 4 so
    // that the lattice never has zero cells.
    int fine = std::max(4, int(32 * grain));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            // The weights add up to 1, so n stays within 0..1. Each layer has its own seed, which
            // keeps their lattice values from lining up.
            float n = 0.45f * Noise(u, v, 4, seed) + 0.3f * Noise(u, v, 12, seed + 1) + 0.25f * Noise(u, v, fine, seed + 2);
            // Summed noise bunches around the middle, so 0.2..0.8 is stretched to the full range:
            // 0.35 becomes 0.25, and anything beyond the ends takes the plain dark or light
            // colour.
            Color c = Color::LerpUnclamped(dark, light, std::clamp((n - 0.2f) / 0.6f, 0.0f, 1.0f));
            c.a = 1;
            px[std::size_t(y) * std::size_t(size) + std::size_t(x)] = c;
        }
    tex->SetPixels32(px);
    return tex;
}

// ---------------------------------------------------------------- shapes

namespace {

float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Signed distance from p to a box of half size h with corners of radius r around the origin.
float BoxDistance(Vector2 p, Vector2 h, float r) {
    // A larger radius would turn the inner box inside out. A 10 by 4 box has half size (5, 2), so
    // a radius of 3 becomes 2.
    r = std::clamp(r, 0.0f, std::min(h.x, h.y));
    // Measures against the box shrunk by r; taking r off the distance at the end grows it back
    // with round corners. For h (5, 2), r 1 and p (7, 0), qx is 3 and qy is -1, so the result is 3
    // - 1 = 2, the gap between 7 and 5.
    float qx = std::fabs(p.x) - (h.x - r), qy = std::fabs(p.y) - (h.y - r);
    float outside = Length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 pa = p - a, ba = b - a;
    float len2 = Vector2::Dot(ba, ba);
    // Clamping t to the segment is what gives lines their round ends. A segment of no length uses
    // t = 0, so it measures from a and paints a dot.
    float t = len2 > 0 ? std::clamp(Vector2::Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(pa - ba * t);
}

}  // namespace

// px_ is sized from the clamped members, so width_ and height_ must stay declared before it.
ShapePainter::ShapePainter(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      px_(std::size_t(width_) * std::size_t(height_), Color(0, 0, 0, 0)) {}

// Lays colour over the pixels whose centres lie within the shape's reach (lo..hi, picture
// coordinates), each by its cover: half a pixel either side of the outline blends.
template <class Distance, class Shade>
void ShapePainter::Paint(Vector2 lo, Vector2 hi, const Distance& distance, const Shade& shade) {
    const float ox = float(width_) * 0.5f, oy = float(height_) * 0.5f;
    // The extra pixel on each side leaves room for the blended outline. Clipping to the picture
    // makes the range empty for a shape that lies wholly outside.
    int x0 = std::max(0, int(std::floor(lo.x + ox - 1))), x1 = std::min(width_ - 1, int(std::ceil(hi.x + ox + 1)));
    int y0 = std::max(0, int(std::floor(lo.y + oy - 1))), y1 = std::min(height_ - 1, int(std::ceil(hi.y + oy + 1)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Vector2 p{float(x) + 0.5f - ox, float(y) + 0.5f - oy};
            // A distance of 0 gives half cover, 0.25 outside gives 0.25, and half a pixel inside
            // or deeper gives full cover.
            float cover = std::clamp(0.5f - distance(p), 0.0f, 1.0f);
            if (cover <= 0) continue;
            Color c = shade(p);
            float a = c.a * cover;
            if (a <= 0) continue;
            Color& d = px_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
            // Only alpha shrinks: 0.8 cut by 0.5 leaves 0.4. The colour stays behind, and Pixels
            // later keeps it for filtering along the cut edge.
            if (cutting_) {
                d.a *= 1 - a;
                continue;
            }
            // Source-over for straight alpha: colours are weighted by alpha, then divided by the
            // resulting alpha. Half cover over a clear pixel therefore keeps the full shape colour
            // at alpha 0.5. The division is sound because a is above 0 here.
            float out = a + d.a * (1 - a);
            float keep = d.a * (1 - a);
            d = Color((c.r * a + d.r * keep) / out, (c.g * a + d.g * keep) / out, (c.b * a + d.b * keep) / out, out);
        }
}

void ShapePainter::Box(Vector2 centre, Vector2 size, float radius, const Color& bottom, const Color& top) {
    Vector2 h = size * 0.5f;
    Paint(centre - h, centre + h, [&](Vector2 p) { return BoxDistance(p - centre, h, radius); },
          [&](Vector2 p) {
              // Blended pixels can lie just beyond the box, where an unclamped lerp would
              // overshoot the end colours. A box of no height takes the bottom colour.
              float t = size.y > 0 ? std::clamp((p.y - (centre.y - h.y)) / size.y, 0.0f, 1.0f) : 0.0f;
              return Color::LerpUnclamped(bottom, top, t);
          });
}

void ShapePainter::Circle(Vector2 centre, float radius, const Color& c) {
    Vector2 r{radius, radius};
    Paint(centre - r, centre + r, [&](Vector2 p) { return Length(p - centre) - radius; }, [&](Vector2) { return c; });
}

void ShapePainter::Ring(Vector2 centre, float radius, float width, const Color& c) {
    Vector2 r{radius, radius};
    // The band is measured from its middle line: radius 10 and width 4 give mid 8, which covers
    // distances 6 to 10.
    float mid = radius - width * 0.5f;
    Paint(centre - r, centre + r, [&](Vector2 p) { return std::fabs(Length(p - centre) - mid) - width * 0.5f; },
          [&](Vector2) { return c; });
}

void ShapePainter::Arc(Vector2 centre, float radius, float width, float fromDegrees, float toDegrees, const Color& c) {
    constexpr float kRad = 3.14159265f / 180.0f;
    float mid = radius - width * 0.5f;
    float from = fromDegrees * kRad, to = toDegrees * kRad;
    // a and b are the centres of the round end caps, on the band's middle line.
    Vector2 a = centre + Vector2(std::cos(from), std::sin(from)) * mid;
    Vector2 b = centre + Vector2(std::cos(to), std::sin(to)) * mid;
    Vector2 r{radius, radius};
    Paint(centre - r, centre + r,
          [&](Vector2 p) {
              Vector2 d = p - centre;
              // atan2 returns -180..180 degrees. For an arc from 270 to 300, a pixel at 280 comes
              // back as -80, and one added turn makes it comparable with from and to.
              float angle = std::atan2(d.y, d.x);
              // The angle brought into from .. from + 2 pi.
              while (angle < from) angle += 2 * 3.14159265f;
              while (angle >= from + 2 * 3.14159265f) angle -= 2 * 3.14159265f;
              // Inside the sweep this is the ring's distance; outside it, the nearer end cap
              // decides.
              if (angle <= to) return std::fabs(Length(d) - mid) - width * 0.5f;
              return std::min(Length(p - a), Length(p - b)) - width * 0.5f;
          },
          [&](Vector2) { return c; });
}

void ShapePainter::Line(Vector2 a, Vector2 b, float width, const Color& c) {
    Vector2 r{width * 0.5f, width * 0.5f};
    Paint(Vector2::Min(a, b) - r, Vector2::Max(a, b) + r, [&](Vector2 p) { return SegmentDistance(p, a, b) - width * 0.5f; },
          [&](Vector2) { return c; });
}

void ShapePainter::Polygon(const std::vector<Vector2>& points, const Color& c) {
    // Fewer than three points enclose no area, and the loop below also relies on having a last
    // point to start from.
    if (points.size() < 3) return;
    Vector2 lo = points[0], hi = points[0];
    for (const Vector2& p : points) {
        lo = Vector2::Min(lo, p);
        hi = Vector2::Max(hi, p);
    }
    Paint(lo, hi,
          [&](Vector2 p) {
              float d = 1e30f;
              bool inside = false;
              for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                  const Vector2 &a = points[i], &b = points[j];
                  d = std::min(d, SegmentDistance(p, a, b));
                  // Counts the edges crossed by a ray towards +x; an odd count means inside. The
                  // strict test on both ends counts a shared corner once and skips level edges, so
                  // the division never meets b.y == a.y.
                  if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                      inside = !inside;
              }
              return inside ? -d : d;
          },
          [&](Vector2) { return c; });
}

Color ShapePainter::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color(0, 0, 0, 0);
    return px_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
}

std::vector<Color32> ShapePainter::Pixels() const {
    std::vector<Color> px = px_;
    // Two rounds of spreading reach the pixels that bilinear filtering mixes in.
    for (int round = 0; round < 2; ++round) {
        // Each round reads px and writes next, so colour moves exactly one pixel per round
        // whatever the scan order.
        std::vector<Color> next = px;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                Color& d = next[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
                if (d.a > 0 || (d.r + d.g + d.b) > 0) continue;
                float r = 0, g = 0, b = 0, n = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        int u = x + i, v = y + j;
                        if (u < 0 || v < 0 || u >= width_ || v >= height_) continue;
                        const Color& s = px[std::size_t(v) * std::size_t(width_) + std::size_t(u)];
                        // A pixel filled in the first round has alpha 0 but a colour, so it can be
                        // a source in the second. Painted black counts through its alpha.
                        if (s.a <= 0 && (s.r + s.g + s.b) <= 0) continue;
                        r += s.r;
                        g += s.g;
                        b += s.b;
                        n += 1;
                    }
                // Alpha stays 0, so the spread is invisible in itself. Pixels with no coloured
                // neighbour remain clear black.
                if (n > 0) d = Color(r / n, g / n, b / n, 0);
            }
        px = std::move(next);
    }
    std::vector<Color32> out;
    out.reserve(px.size());
    for (const Color& c : px) out.push_back(Color32(c));
    return out;
}

}  // namespace engine::ProceduralTexture

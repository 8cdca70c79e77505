#pragma once
// Pictures made in code until painted ones exist: tiling ground textures (grass, mud, rock, gravel)
// from value noise at two scales between a dark and a light colour, and interface pictures painted
// from shapes. The same arguments give the same picture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Texture.h"

namespace engine::ProceduralTexture {

// size: pixels per side (a power of two keeps the tiling exact); grain: how fine the detail is, 1 for
// an even mottle, higher for gravel-like speckle.
std::shared_ptr<Texture2D> Ground(const Color& dark, const Color& light, int size, std::uint32_t seed, float grain = 1);

// A picture painted from shapes with smooth edges (a pixel's cover is how much of it the shape
// holds). Coordinates are pixels from the picture's centre, y up; each shape is laid over what is
// painted already. Colours are straight (not premultiplied) alpha.
class ShapePainter {
public:
    // Sizes below 1 become 1; the picture starts clear.
    ShapePainter(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // A box with rounded corners (radius, kept within half the shorter side), shaded from the bottom
    // colour to the top colour.
    void Box(Vector2 centre, Vector2 size, float radius, const Color& bottom, const Color& top);
    void Box(Vector2 centre, Vector2 size, float radius, const Color& c) { Box(centre, size, radius, c, c); }
    void Circle(Vector2 centre, float radius, const Color& c);
    // A band `width` wide inside the circle of `radius`; with from/to (degrees counter-clockwise from
    // +x, from < to) only that arc of it, with round ends.
    void Ring(Vector2 centre, float radius, float width, const Color& c);
    void Arc(Vector2 centre, float radius, float width, float fromDegrees, float toDegrees, const Color& c);
    // A line with round ends.
    void Line(Vector2 a, Vector2 b, float width, const Color& c);
    // A closed polygon (any winding; self-crossing ones fill by the even-odd rule).
    void Polygon(const std::vector<Vector2>& points, const Color& c);
    // While on, shapes cut holes instead (what they cover loses its alpha by the shape's).
    void SetCutting(bool on) { cutting_ = on; }

    Color GetPixel(int x, int y) const;  // x, y from the bottom-left pixel
    // The pixels, rows bottom first. Clear pixels next to painted ones take their colour (alpha 0),
    // so that filtering the picture does not darken its edges.
    std::vector<Color32> Pixels() const;

private:
    template <class Distance, class Shade>
    void Paint(Vector2 lo, Vector2 hi, const Distance& distance, const Shade& shade);
    int width_, height_;
    std::vector<Color> px_;
    bool cutting_ = false;
};

}  // namespace engine::ProceduralTexture

/*
 * Draws the decal pictures in code and sorts them into categories. A picture is a function from a
 * point to a colour, or to inside/outside for a plain white shape; Draw samples it over the square
 * and packs the result into a texture. Shape, Letter and Bands are thin layers over Draw, while
 * InPolygon, Star, Hash and Wobble help to describe outlines. Make runs through the categories in
 * order, and DecalCategories keeps its result, so the drawing is done once, on the first call.
 */
#include "content/ui/DecalPictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace content {

namespace {

using namespace engine;
using T = Vardo::DecalButtonType;

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

// A picture from a shading function of (x, y) in -1..1 (y up), sampled four times per pixel so edges are
// smooth.
std::shared_ptr<Texture2D> Draw(const std::string& name, const std::function<Color(float, float)>& shade) {
    // Row 0 is the bottom of the picture, since y grows upwards.
    auto t = std::make_shared<Texture2D>(kSize, kSize);
    t->name = name;
    t->wrapMode = TextureWrapMode::Clamp;
    std::vector<Color32> px(std::size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int s = 0; s < 4; ++s) {
                // The four samples sit at a quarter and three quarters of the pixel in each
                // direction. For x = 0 that is 0.25 and 0.75 of 128, or about -0.996 and -0.988
                // after scaling to -1..1.
                float fx = (float(x) + 0.25f + 0.5f * float(s % 2)) / kSize * 2 - 1;
                float fy = (float(y) + 0.25f + 0.5f * float(s / 2)) / kSize * 2 - 1;
                Color c = shade(fx, fy);
                // Colours are weighted by their alpha so clear samples do not darken an edge. One
                // white sample and three clear ones give pure white at alpha 0.25, not a dark
                // grey.
                r += c.r * c.a;
                g += c.g * c.a;
                b += c.b * c.a;
                a += c.a;
            }
            // The colour is divided by the summed alpha, the alpha by the number of samples. A
            // pixel with no cover at all skips the division by zero.
            px[std::size_t(y) * kSize + std::size_t(x)] =
                a > 0 ? Color32(Color(r / a, g / a, b / a, a / 4)) : Color32(0, 0, 0, 0);
        }
    t->SetPixels32(px);
    return t;
}

// A white shape given as "inside" at a point.
std::shared_ptr<Texture2D> Shape(const std::string& name, const std::function<bool(float, float)>& inside) {
    return Draw(name, [inside](float x, float y) { return inside(x, y) ? Color::white() : Color::clear(); });
}

// Counts the edges crossed by a line going right from the point; an odd number means inside. A
// level edge fails the first test, so the division never has a zero below it. The corners may run
// either way round, and an empty list gives false.
bool InPolygon(float x, float y, const std::vector<Vector2>& p) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
    return in;
}

// Corners alternate between the outer and inner radius, starting with a tip straight up. Five
// points make ten corners 36 degrees apart, the first at (0, outer).
std::vector<Vector2> Star(int points, float outer, float inner) {
    std::vector<Vector2> p;
    for (int i = 0; i < points * 2; ++i) {
        float a = kPi / 2 + float(i) * kPi / float(points), r = i % 2 ? inner : outer;
        p.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    return p;
}

// Smooth noise for the mud, fixed so every run draws the same splat.
float Hash(float x, float y) {
    // Keeps the fraction of a large scaled sine, a number from 0 to 1 that jumps between
    // neighbouring inputs. Taking the floor, not cutting off the decimals, keeps it from going
    // negative. Callers pass whole numbers, so a whole cell or drop shares one value.
    float h = std::sin(x * 127.1f + y * 311.7f) * 43758.5453f;
    return h - std::floor(h);
}

// An uneven edge for a round blob, at most 0.34 either way. The factors on the angle must be whole
// numbers: then the value is the same at -pi and pi, and the outline closes without a step.
float Wobble(float angle, float seed) {
    return 0.18f * std::sin(angle * 5 + seed) + 0.1f * std::sin(angle * 11 + seed * 2.3f) +
           0.06f * std::sin(angle * 23 + seed * 0.7f);
}

// A 5 x 7 letter or digit; each row's bits from the left.
const std::vector<std::pair<char, std::array<std::uint8_t, 7>>>& Glyphs() {
    // Kept as a list and not a map because its order is the order of the letter decals.
    static const std::vector<std::pair<char, std::array<std::uint8_t, 7>>> g = {
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
        {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
        {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
        {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
        {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
        {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
        {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    };
    return g;
}

// The 5 x 7 cells span 1.3 by 1.82 and are centred on the origin, with row 0 at the top. The point
// (0, 0) gives 2.5 and 3.5, so column 2 of row 3, the middle cell.
std::shared_ptr<Texture2D> Letter(char c, const std::array<std::uint8_t, 7>& rows) {
    return Shape(std::string(1, c), [rows](float x, float y) {
        // Cells of 0.26 across a 5 x 7 grid, each a rounded block so the strokes join.
        float gx = (x + 0.65f) / 0.26f, gy = (0.91f - y) / 0.26f;
        // Floor matters left of and above the grid: a plain cast would turn -0.5 into 0 and widen
        // the first column and row.
        int cx = int(std::floor(gx)), cy = int(std::floor(gy));
        if (cx < 0 || cx > 4 || cy < 0 || cy > 6) return false;
        // Column 0 is the highest of the five bits, hence the shift by 4 - cx.
        return ((rows[std::size_t(cy)] >> (4 - cx)) & 1) != 0;
    });
}

// Opaque colour from byte values; each must lie in 0..255, as the cast would wrap anything else.
Color Rgb(int r, int g, int b) { return Color32(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255); }

// Equal stripes on a flag 2 wide and 1.36 high. Colours run left to right when vertical is set,
// else top to bottom, and there must be at least one.
std::shared_ptr<Texture2D> Bands(const std::string& name, bool vertical, std::vector<Color> colours) {
    return Draw(name, [vertical, colours](float x, float y) {
        if (std::fabs(y) > 0.68f) return Color::clear();
        float t = vertical ? (x + 1) / 2 : (0.68f - y) / 1.36f;
        // With three colours t = 0.5 gives index 1. At the very end t = 1 would give 3, so the
        // index is held at 2.
        return colours[std::min(colours.size() - 1, std::size_t(t * float(colours.size())))];
    });
}

// The first flag of each entry is true for the white pictures made through Shape and false for
// those that bring their own colours. Keep this in step when adding a decal.
std::vector<DecalCategory> Make() {
    std::vector<DecalCategory> out;
    out.push_back({T::BASIC, "DECALS_BASIC", {}});
    // This reference points into out and may dangle after the next push_back on it, so a category
    // has to be filled completely before the next one is added.
    auto& basic = out.back().decals;
    basic.push_back({"Stripes", Shape("Stripes", [](float x, float) { return std::fabs(x) > 0.12f && std::fabs(x) < 0.42f; }), true, true});
    basic.push_back({"Circle", Shape("Circle", [](float x, float y) { float r = std::hypot(x, y); return r < 0.5f || (r > 0.66f && r < 0.86f); }), true, true});
    basic.push_back({"Star", Shape("Star", [](float x, float y) { return InPolygon(x, y, Star(5, 0.95f, 0.4f)); }), true, true});
    // d is the height above an upturned V with its peak at 0.6. The band from 0.35 below to 0.1
    // above that line is filled.
    basic.push_back({"Chevron", Shape("Chevron", [](float x, float y) { float d = y - (0.6f - std::fabs(x)); return std::fabs(x) < 0.9f && d < 0.1f && d > -0.35f; }), true, true});
    // Squares of 0.25, eight across and four high. A square is filled when its column and row add
    // up to an even number.
    basic.push_back({"Checker", Shape("Checker", [](float x, float y) { return std::fabs(y) < 0.5f && ((int(std::floor(x * 4 + 4)) + int(std::floor(y * 4 + 4))) % 2 == 0); }), true, true});
    basic.push_back({"Band", Shape("Band", [](float, float y) { return std::fabs(y) < 0.3f; }), true, true});

    out.push_back({T::DECAL1, "DECALS_SPORT", {}});
    auto& sport = out.back().decals;
    sport.push_back({"Flames", Shape("Flames", [](float x, float y) {
        // Tongues licking back (to -x) from a base at the right.
        float t = (0.95f - x) / 1.9f;
        if (t < 0 || t > 1) return false;
        float reach = 0.75f * (1 - t * 0.6f);
        float wave = std::sin(t * kPi * 6) * 0.12f * t;
        // Distance from the middle of a 0.5 high strip, scaled to 0..1. The added 1 keeps the
        // value given to fmod positive, as fmod keeps the sign and the pattern would break below
        // zero.
        float tongue = std::fabs(std::fmod(y + 1 + wave + t * 0.3f, 0.5f) - 0.25f) / 0.25f;
        // The limit falls from 1 to 0.1 along the flame, so the base is solid and splits into
        // tongues that thin out to the left.
        return std::fabs(y + wave) < reach && tongue < 1 - t * 0.9f;
    }), true, true});
    sport.push_back({"Lightning", Shape("Lightning", [](float x, float y) {
        return InPolygon(x, y, {{0.2f, 0.95f}, {-0.45f, 0.0f}, {-0.05f, 0.0f}, {-0.3f, -0.95f}, {0.45f, 0.15f}, {0.05f, 0.15f}, {0.35f, 0.95f}});
    }), true, true});
    sport.push_back({"Claws", Shape("Claws", [](float x, float y) {
        for (int i = -1; i <= 1; ++i) {
            // Turns the point into distances across and along a slanted scratch. As 0.8 and 0.6
            // form a unit vector, lengths are not distorted; the three scratches lie 0.45 apart.
            float c = x * 0.8f + y * 0.6f - float(i) * 0.45f;
            float along = -x * 0.6f + y * 0.8f;
            // Half-width is 0.09 in the middle and shrinks almost to nothing at the 0.85 ends.
            if (std::fabs(along) < 0.85f && std::fabs(c) < 0.09f * (1 - std::fabs(along) / 0.9f)) return true;
        }
        return false;
    }), true, true});
    sport.push_back({"Arrow", Shape("Arrow", [](float x, float y) {
        return InPolygon(x, y, {{-0.9f, 0.18f}, {0.2f, 0.18f}, {0.2f, 0.5f}, {0.9f, 0}, {0.2f, -0.5f}, {0.2f, -0.18f}, {-0.9f, -0.18f}});
    }), true, true});
    sport.push_back({"Waves", Shape("Waves", [](float x, float y) { return std::fabs(std::fmod(y + 1.2f + std::sin(x * 4) * 0.15f, 0.4f) - 0.2f) < 0.07f && std::fabs(y) < 0.7f; }), true, true});

    out.push_back({T::DECAL2, "DECALS_BADGES", {}});
    auto& badges = out.back().decals;
    badges.push_back({"Mud splat", Draw("Mud splat", [](float x, float y) {
        float r = std::hypot(x, y), a = std::atan2(y, x);
        bool body = r < 0.55f + Wobble(a, 1.3f);
        bool drop = false;
        for (int i = 0; i < 9; ++i) {
            // Nine drops 0.7 radians apart go once round the blob (6.3, about a full turn). Hash
            // varies their distance from 0.72 to 0.92 and, below, their radius from 0.05 to 0.1.
            float da = float(i) * 0.7f + 0.3f, dr = 0.72f + 0.2f * Hash(float(i), 2);
            if (std::hypot(x - std::cos(da) * dr, y - std::sin(da) * dr) < 0.05f + 0.05f * Hash(float(i), 5)) drop = true;
        }
        if (!body && !drop) return Color::clear();
        // One brightness between 0.85 and 1 for each 0.05 wide cell gives the mud its grain.
        float shade = 0.85f + 0.15f * Hash(std::floor(x * 20), std::floor(y * 20));
        return Color(0.33f * shade, 0.24f * shade, 0.14f * shade, 1);
    }), false, true});
    badges.push_back({"Rutmark", Draw("Rutmark", [](float x, float y) {
        // Our badge: an orange roundel with a black mountain and a wheel's ruts under it.
        float r = std::hypot(x, y);
        // The tests run from the outside in and the first match wins: clear, black rim, mountain,
        // ruts, and orange for what is left.
        if (r > 0.95f) return Color::clear();
        if (r > 0.85f) return Rgb(20, 20, 22);
        if (InPolygon(x, y, {{-0.7f, -0.2f}, {-0.2f, 0.5f}, {0.05f, 0.2f}, {0.25f, 0.45f}, {0.7f, -0.2f}})) return Rgb(20, 20, 22);
        if (y < -0.32f && y > -0.62f && std::fabs(std::fmod(x + 2, 0.3f) - 0.15f) < 0.06f) return Rgb(20, 20, 22);
        return Rgb(242, 150, 26);
    }), false, true});
    badges.push_back({"Target", Draw("Target", [](float x, float y) {
        float r = std::hypot(x, y);
        if (r > 0.9f) return Color::clear();
        // Rings 0.3 wide: index 0 and 2 are red, 1 is white. A radius of 0.45 gives 1.
        return (int(r / 0.3f) % 2 == 0) ? Rgb(200, 30, 30) : Rgb(240, 240, 240);
    }), false, true});
    badges.push_back({"Sun", Draw("Sun", [](float x, float y) {
        float r = std::hypot(x, y), a = std::atan2(y, x);
        if (r < 0.45f) return Rgb(250, 200, 40);
        // The cosine has twelve peaks in a full turn, one per ray. The limit rises with the radius
        // from 0.3 to about 0.77, which narrows the rays outwards.
        if (r < 0.92f && std::cos(a * 12) > 0.3f + (r - 0.45f)) return Rgb(240, 120, 20);
        return Color::clear();
    }), false, true});

    out.push_back({T::FLAGS, "DECALS_FLAGS", {}});
    auto& flags = out.back().decals;
    flags.push_back({"Germany", Bands("Germany", false, {Rgb(0, 0, 0), Rgb(221, 0, 0), Rgb(255, 206, 0)}), false, false});
    flags.push_back({"France", Bands("France", true, {Rgb(0, 85, 164), Rgb(255, 255, 255), Rgb(239, 65, 53)}), false, false});
    flags.push_back({"Italy", Bands("Italy", true, {Rgb(0, 146, 70), Rgb(255, 255, 255), Rgb(206, 43, 55)}), false, false});
    flags.push_back({"Ukraine", Bands("Ukraine", false, {Rgb(0, 87, 183), Rgb(255, 215, 0)}), false, false});
    flags.push_back({"Sweden", Draw("Sweden", [](float x, float y) {
        if (std::fabs(y) > 0.62f) return Color::clear();
        // The upright bar is centred at x = -0.3, left of the middle; both bars are 0.24 wide.
        return (std::fabs(y) < 0.12f || std::fabs(x + 0.3f) < 0.12f) ? Rgb(254, 204, 2) : Rgb(0, 106, 167);
    }), false, false});
    flags.push_back({"Japan", Draw("Japan", [](float x, float y) {
        if (std::fabs(y) > 0.66f) return Color::clear();
        return std::hypot(x, y) < 0.4f ? Rgb(188, 0, 45) : Rgb(255, 255, 255);
    }), false, false});
    flags.push_back({"Finish", Draw("Finish", [](float x, float y) {
        if (std::fabs(y) > 0.6f) return Color::clear();
        return ((int(std::floor(x * 5 + 5)) + int(std::floor(y * 5 + 5))) % 2) ? Rgb(15, 15, 15) : Rgb(245, 245, 245);
    }), false, false});

    out.push_back({T::ANIMALS, "DECALS_ANIMALS", {}});
    auto& animals = out.back().decals;
    const Color fur = Rgb(30, 28, 26);
    animals.push_back({"Paw", Draw("Paw", [fur](float x, float y) {
        bool pad = std::hypot((x) / 0.42f, (y + 0.3f) / 0.34f) < 1;
        for (int i = 0; i < 4; ++i) {
            // Four toes at 36, 72, 108 and 144 degrees on a flattened arc above the pad.
            float a = kPi * (0.2f + 0.2f * float(i));
            if (std::hypot(x - std::cos(a) * 0.62f, y - 0.05f - std::sin(a) * 0.5f) < 0.16f) pad = true;
        }
        return pad ? fur : Color::clear();
    }), false, true});
    animals.push_back({"Fish", Draw("Fish", [](float x, float y) {
        bool body = std::hypot((x - 0.15f) / 0.6f, y / 0.35f) < 1;
        bool tail = InPolygon(x, y, {{-0.4f, 0}, {-0.9f, 0.4f}, {-0.9f, -0.4f}});
        // The eye is tested before the body, which would otherwise paint over it.
        if (std::hypot(x - 0.5f, y - 0.08f) < 0.06f) return Rgb(255, 255, 255);
        return body || tail ? Rgb(30, 110, 190) : Color::clear();
    }), false, true});
    animals.push_back({"Bird", Draw("Bird", [fur](float x, float y) {
        // Two wing arcs meeting at the body.
        float w = std::fabs(x);
        // Using |x| mirrors one wing. The curve starts at 0 in the middle, is near 0.18 halfway
        // out and drops to about -0.14 at the tip, while the stroke gets thinner.
        float arc = 0.25f * std::sin(w * kPi / 0.9f) - w * 0.15f;
        return (w < 0.9f && std::fabs(y - arc) < 0.07f * (1.2f - w)) ? fur : Color::clear();
    }), false, true});
    animals.push_back({"Bear", Draw("Bear", [](float x, float y) {
        bool head = std::hypot(x, y + 0.05f) < 0.55f;
        bool ears = std::hypot(x - 0.42f, y - 0.42f) < 0.2f || std::hypot(x + 0.42f, y - 0.42f) < 0.2f;
        // Muzzle and eyes lie on the head, so they must return before the head's colour does.
        if (std::hypot(x, y + 0.22f) < 0.18f) return Rgb(200, 160, 110);
        if (std::hypot(x - 0.2f, y + 0.0f) < 0.06f || std::hypot(x + 0.2f, y + 0.0f) < 0.06f) return Rgb(10, 10, 10);
        return head || ears ? Rgb(110, 70, 35) : Color::clear();
    }), false, true});

    out.push_back({T::ALPHABET, "DECALS_LETTERS", {}});
    auto& letters = out.back().decals;
    // The character itself serves as the decal's name.
    for (const auto& [c, rows] : Glyphs()) letters.push_back({std::string(1, c), Letter(c, rows), true, false});
    return out;
}

}  // namespace

// The first call draws every picture, at 65536 samples each, so it is far slower than later ones.
// The list then stays until the program ends, and references into it remain valid.
const std::vector<DecalCategory>& DecalCategories() {
    static const std::vector<DecalCategory> categories = Make();
    return categories;
}

}  // namespace content

/*
 * Converts colours between float and byte channels, between gamma and linear, and between RGB and
 * HSV, and prints them. The clamped blends limit t and hand over to the unclamped ones. Float to
 * byte conversion saturates, so out-of-range input ends at 0 or 255 and does not wrap.
 */
#include "engine/core/Color.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "engine/core/MathFormat.h"

namespace engine {

namespace {

std::uint8_t ToByte(float f) {
    // Clamping first keeps the product within 0..255, so the cast cannot wrap: 1.7 gives 255, and
    // 0.5 gives 127.5, rounded to 128.
    return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(f) * 255.0f));
}

// b - a is computed as int, so falling blends work. 10 to 20 at 0.37 gives 13.7, cut to 13; 200 to
// 250 at 2 gives 300, held at 255. The negated test also turns NaN into 0, as casting NaN to an
// integer is undefined.
std::uint8_t LerpByte(std::uint8_t a, std::uint8_t b, float t) {
    float v = a + (b - a) * t;
    // Unclamped blends can leave the byte range; saturate instead of wrapping.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

float& Color::operator[](int index) {
    switch (index) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        case 3:
            return a;
        default:
            throw std::out_of_range("Invalid Color index!");
    }
}

float Color::operator[](int index) const {
    // The cast only reuses the index check; the channel is read, not written.
    return const_cast<Color&>(*this)[index];
}

Color Color::linear() const {
    return {Mathf::GammaToLinearSpace(r), Mathf::GammaToLinearSpace(g), Mathf::GammaToLinearSpace(b), a};
}

Color Color::gamma() const {
    return {Mathf::LinearToGammaSpace(r), Mathf::LinearToGammaSpace(g), Mathf::LinearToGammaSpace(b), a};
}

std::string Color::ToString() const {
    return mathformat::Join({r, g, b, a}, "%.3f", "RGBA(");
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    float max = rgb.maxColorComponent();
    float min = Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
    float delta = max - min;
    v = max;
    // Greys and black have no hue; leaving here also avoids dividing by zero below.
    if (max <= 0.0f || delta <= 0.0f) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = delta / max;
    float sector;
    // Exact comparison works because max is a copy of one of the channels. On a tie red wins: (1,
    // 1, 0) gives sector 1, hue 1/6.
    if (rgb.r == max) {
        sector = (rgb.g - rgb.b) / delta;  // between yellow and magenta
    } else if (rgb.g == max) {
        sector = 2.0f + (rgb.b - rgb.r) / delta;  // between cyan and yellow
    } else {
        sector = 4.0f + (rgb.r - rgb.g) / delta;  // between magenta and cyan
    }
    h = sector / 6.0f;
    // Red with more blue than green gives a negative sector: (1, 0, 0.5) has -0.5, so hue -0.083
    // becomes 0.917.
    if (h < 0.0f) h += 1.0f;
    // Adding 1 to a tiny negative hue can round to exactly 1, which wraps to 0 here.
    if (h >= 1.0f) h -= 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color out{v, v, v, 1.0f};
    if (s != 0.0f) {
        float h6 = Mathf::Repeat(h, 1.0f) * 6.0f;
        // Should rounding bring h6 to 6, the sector stays 5 and f becomes 1, giving (v, p, p), the
        // same as hue 0.
        int sector = Mathf::Clamp(Mathf::FloorToInt(h6), 0, 5);
        float f = h6 - sector;
        // p is the lowest channel, q falls and t rises across the sector. Hue 0.25 with s = v = 1
        // gives h6 = 1.5, sector 1, q = 0.5, so (0.5, 1, 0).
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
            case 0:
                out = {v, t, p, 1.0f};
                break;
            case 1:
                out = {q, v, p, 1.0f};
                break;
            case 2:
                out = {p, v, t, 1.0f};
                break;
            case 3:
                out = {p, q, v, 1.0f};
                break;
            case 4:
                out = {t, p, v, 1.0f};
                break;
            default:
                out = {v, p, q, 1.0f};
                break;
        }
    }
    if (!hdr) {
        out.r = Mathf::Clamp01(out.r);
        out.g = Mathf::Clamp01(out.g);
        out.b = Mathf::Clamp01(out.b);
    }
    return out;
}

bool Color::Approximately(const Color& a, const Color& b, float tolerance) {
    // A NaN in either colour makes its comparison false, so the colours do not match.
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::uint8_t& Color32::operator[](int index) {
    switch (index) {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        case 3:
            return a;
        default:
            throw std::out_of_range("Invalid Color32 index!");
    }
}

std::uint8_t Color32::operator[](int index) const {
    return const_cast<Color32&>(*this)[index];
}

std::string Color32::ToString() const {
    // The longest text, with four three-digit channels, takes 24 characters and the terminator.
    char buf[48];
    std::snprintf(buf, sizeof buf, "RGBA(%u, %u, %u, %u)", r, g, b, a);
    return buf;
}

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t) {
    return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t)};
}

std::ostream& operator<<(std::ostream& out, const Color& c) {
    // Nine significant digits are enough to read back the same float, unlike the three decimals of
    // ToString.
    return out << mathformat::Join({c.r, c.g, c.b, c.a}, "%.9g", "RGBA(");
}

std::ostream& operator<<(std::ostream& out, const Color32& c) {
    return out << c.ToString();
}

}  // namespace engine

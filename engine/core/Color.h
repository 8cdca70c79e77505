#pragma once
// Colours: Color holds floats (0..1 for ordinary colours, above 1 for HDR), Color32 holds bytes.
// They convert implicitly into each other; floats become bytes as round(clamp01(f) * 255), a half going
// to the even byte.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/core/Vector4.h"

namespace engine {

struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
    constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // The warm yellow (255, 235, 4) that scenes were tuned with, not pure (1, 1, 0).
    static constexpr Color yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // 0..3 are r, g, b, a; any other index throws std::out_of_range.
    float& operator[](int index);
    float operator[](int index) const;

    // Perceived brightness (Rec. 601 weights).
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
    // sRGB curve applied to r, g, b; alpha unchanged.
    Color linear() const;
    Color gamma() const;
    std::string ToString() const;

    static Color Lerp(const Color& a, const Color& b, float t);
    static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Hue, saturation and value, each 0..1 (hue 0 for greys). Alpha is ignored.
    static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
    // Opaque colour from hue (wrapped into 0..1), saturation and value. Without hdr each channel is
    // clamped to 0..1.
    static Color HSVToRGB(float h, float s, float v, bool hdr = true);
    // Every channel within tolerance.
    static bool Approximately(const Color& a, const Color& b, float tolerance = 1e-5f);

    friend constexpr Color operator+(const Color& a, const Color& b) {
        return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
    }
    friend constexpr Color operator-(const Color& a, const Color& b) {
        return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
    }
    // Channel by channel (tinting).
    friend constexpr Color operator*(const Color& a, const Color& b) {
        return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
    }
    friend constexpr Color operator*(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a * f}; }
    friend constexpr Color operator*(float f, const Color& c) { return {c.r * f, c.g * f, c.b * f, c.a * f}; }
    friend constexpr Color operator/(const Color& c, float f) { return {c.r / f, c.g / f, c.b / f, c.a / f}; }
    friend constexpr Color& operator+=(Color& a, const Color& b) { return a = a + b; }
    friend constexpr Color& operator-=(Color& a, const Color& b) { return a = a - b; }
    friend constexpr Color& operator*=(Color& a, const Color& b) { return a = a * b; }
    friend constexpr Color& operator*=(Color& c, float f) { return c = c * f; }
    friend constexpr Color& operator/=(Color& c, float f) { return c = c / f; }
    friend constexpr bool operator==(const Color& a, const Color& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
    friend constexpr bool operator!=(const Color& a, const Color& b) { return !(a == b); }
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    // round(clamp01(f) * 255) per channel, halves to even.
    Color32(const Color& c);  // NOLINT: implicit by design
    // byte / 255 per channel.
    constexpr operator Color() const {  // NOLINT: implicit by design
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    // 0..3 are r, g, b, a; any other index throws std::out_of_range.
    std::uint8_t& operator[](int index);
    std::uint8_t operator[](int index) const;
    std::string ToString() const;

    // Channel blend, t clamped to 0..1; fractions are cut off.
    static Color32 Lerp(const Color32& a, const Color32& b, float t);
    static Color32 LerpUnclamped(const Color32& a, const Color32& b, float t);

    friend constexpr bool operator==(const Color32& a, const Color32& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
    friend constexpr bool operator!=(const Color32& a, const Color32& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& out, const Color& c);
std::ostream& operator<<(std::ostream& out, const Color32& c);

}  // namespace engine

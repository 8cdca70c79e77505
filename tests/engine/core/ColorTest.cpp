/*
 * Checks colours held as floats and as bytes, the conversions between them, and the conversion to
 * and from hue, saturation and value. Known values pin down the rounding and the hue scale, and
 * sweeps over bytes and over a grid of colours then check that a round trip loses nothing that
 * matters. Float colours may leave the range 0 to 1, while byte colours are held within 0 to 255.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"
#include "engine/core/Color.h"

using engine::Color;
using engine::Color32;
using mathtest::Near;

TEST(Color32, FloatsRoundToTheNearestByteHalvesToEven) {
    struct Case {
        float f;
        int byte;
    };
    // Each float is scaled by 255, rounded and held in range: 0.003 gives 0.765 and so 1, while
    // 0.001 gives 0.255 and so 0. The last two rows are exact halves: 129.5 goes up to 130 and
    // 128.5 down to 128.
    const Case cases[] = {{0.0f, 0},
                          {1.0f, 255},
                          {0.5f, 128},  // 127.5 goes to the even 128
                          {0.2f, 51},
                          {0.999f, 255},
                          {0.001f, 0},
                          {0.003f, 1},
                          {-0.4f, 0},
                          {1.7f, 255},
                          {129.5f / 255.0f, 130},
                          {128.5f / 255.0f, 128}};
    for (const auto& c : cases) {
        Color32 b = Color(c.f, c.f, c.f, c.f);
        EXPECT_EQ(b.r, c.byte) << c.f;
        EXPECT_EQ(b.a, c.byte) << c.f;
    }
    // NaN fails every ordinary comparison, so a plain range check can let it through; here it has
    // to become 0.
    Color32 nan = Color(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1);
    EXPECT_EQ(nan, Color32(0, 0, 0, 255));
}

TEST(Color32, BytesConvertToFloatsAndBack) {
    for (int v = 0; v < 256; ++v) {
        Color32 b(static_cast<std::uint8_t>(v), 0, 255, static_cast<std::uint8_t>(255 - v));
        Color c = b;
        EXPECT_FLOAT_EQ(c.r, v / 255.0f);
        EXPECT_EQ(Color32(c), b);
    }
    // Interpolating bytes drops the fraction: 127.5 becomes 127, whereas converting the float 0.5
    // gives 128.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(127, 50, 5, 127));
    // The result would be 400, which has to stop at 255 instead of wrapping round to 144.
    EXPECT_EQ(Color32::LerpUnclamped(Color32(0, 0, 0, 0), Color32(200, 200, 200, 200), 2.0f),
              Color32(255, 255, 255, 255));
    EXPECT_EQ(Color32(255, 0, 10, 255).ToString(), "RGBA(255, 0, 10, 255)");
}

TEST(Color, HsvKnownValues) {
    struct Case {
        Color rgb;
        float h, s, v;
    };
    // Hue is a fraction of a full turn. For (0.2, 0.4, 0.3) green is largest and the spread is
    // 0.2, so hue is (2 + (0.3 - 0.2) / 0.2) / 6 = 5/12. For (1, 0, 0.5) the formula gives -1/12,
    // which wraps to 11/12.
    const Case cases[] = {
        {{1, 0, 0}, 0, 1, 1},
        {{0, 1, 0}, 1.0f / 3, 1, 1},
        {{0, 0, 1}, 2.0f / 3, 1, 1},
        {{1, 1, 0}, 1.0f / 6, 1, 1},
        {{0, 1, 1}, 0.5f, 1, 1},
        {{1, 0, 1}, 5.0f / 6, 1, 1},
        {{0.5f, 0.25f, 0.25f}, 0, 0.5f, 0.5f},
        {{0.2f, 0.4f, 0.3f}, 5.0f / 12, 0.5f, 0.4f},
        {{1, 0, 0.5f}, 11.0f / 12, 1, 1},
        {{0.6f, 0.6f, 0.6f}, 0, 0, 0.6f},  // grey: no hue
        {{0, 0, 0}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-6f) << c.rgb;
        EXPECT_NEAR(s, c.s, 1e-6f) << c.rgb;
        EXPECT_NEAR(v, c.v, 1e-6f) << c.rgb;
        EXPECT_TRUE(Near(Color::HSVToRGB(c.h, c.s, c.v), Color(c.rgb.r, c.rgb.g, c.rgb.b, 1)));
    }
}

TEST(Color, HsvRoundTripsAndRanges) {
    for (float r = 0; r <= 1.0f; r += 0.125f)
        for (float g = 0; g <= 1.0f; g += 0.25f)
            for (float b = 0; b <= 1.0f; b += 0.2f) {
                float h, s, v;
                // The alpha of 0.3 is lost on the way: HSV has no place for it, and the colour
                // comes back with alpha 1.
                Color::RGBToHSV(Color(r, g, b, 0.3f), h, s, v);
                // Hue stays strictly below 1, so red has the single value 0.
                ASSERT_TRUE(h >= 0 && h < 1 && s >= 0 && s <= 1 && v >= 0 && v <= 1) << r << g << b;
                ASSERT_TRUE(Near(Color::HSVToRGB(h, s, v), Color(r, g, b, 1), 1e-5f));
            }
    // Hue wraps; hue 1 is red again.
    EXPECT_TRUE(Near(Color::HSVToRGB(1.0f, 1, 1), Color::red()));
    EXPECT_TRUE(Near(Color::HSVToRGB(1.5f, 1, 1), Color::cyan()));
    EXPECT_TRUE(Near(Color::HSVToRGB(-1.0f / 6, 1, 1), Color::magenta()));
    // HDR values pass through unless clamping is asked for.
    EXPECT_TRUE(Near(Color::HSVToRGB(0, 0.5f, 2), Color(2, 1, 1)));
    // Clamping acts on each channel, so the pink (2, 1, 1) turns white.
    EXPECT_TRUE(Near(Color::HSVToRGB(0, 0.5f, 2, false), Color(1, 1, 1)));
}

TEST(Color, NamedColoursAndArithmetic) {
    EXPECT_EQ(Color::white(), Color(1, 1, 1, 1));
    EXPECT_EQ(Color::clear(), Color(0, 0, 0, 0));
    EXPECT_EQ(Color::gray(), Color(0.5f, 0.5f, 0.5f, 1));
    // The named yellow is a warmer shade than (1, 1, 0), which the byte values make visible.
    EXPECT_EQ(Color32(Color::yellow()), Color32(255, 235, 4, 255));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 4), Color::white());
    EXPECT_EQ(Color::red() * Color(0.5f, 0.5f, 0.5f, 0.5f), Color(0.5f, 0, 0, 0.5f));
    // Sums are not clamped, and alpha is added like the other channels: 1 + 1 = 2.
    EXPECT_EQ(Color::red() + Color::blue(), Color(1, 0, 1, 2));
    EXPECT_EQ(Color::white() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(Color::white().grayscale(), 1.0f, 1e-6f);
    EXPECT_EQ(Color::red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
}

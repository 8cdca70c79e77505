// Label text: fonts found (or refused) by name, UTF-8 read safely, and the layout inside the label's
// rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/gl/Text.h"

using namespace engine;

namespace {

class TextTest : public ::testing::Test {
protected:
    std::shared_ptr<FontFace> face = FontFace::Load("DejaVuSans");
    GlyphAtlas atlas{512};

    TextLayout Layout(const std::string& text, int w, int h, UILabel::Overflow o = UILabel::Overflow::ShrinkContent,
                      UIPivot pivot = UIPivot::Center, int size = 20, float ppu = 1) {
        TextLayoutParams p;
        p.fontSize = size;
        p.pixelsPerUnit = ppu;
        p.width = w;
        p.height = h;
        p.overflow = o;
        p.pivot = pivot;
        return LayoutText(*face, atlas, text, p);
    }
    static float MinX(const TextLayout& l) {
        float v = 1e9f;
        for (auto& q : l.quads) v = std::min(v, q.x0);
        return v;
    }
    static float MaxX(const TextLayout& l) {
        float v = -1e9f;
        for (auto& q : l.quads) v = std::max(v, q.x1);
        return v;
    }
};

TEST(FontFiles, MissingFontsAndPathsAreClearErrors) {
    for (std::string name : {"NoSuchFont", "../../etc/passwd", "/usr/share/fonts/truetype/dejavu/DejaVuSans", ""}) {
        try {
            FindFontFile(name);
            FAIL() << name;
        } catch (const FontError& e) {
            EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("fonts-dejavu-core"), std::string::npos) << e.what();
        }
    }
    EXPECT_NE(FindFontFile("DejaVuSans").find("DejaVuSans.ttf"), std::string::npos);
}

TEST(FontFiles, AFileThatIsNoFontIsRefused) {
    EXPECT_THROW(FontFace::LoadFile("Fake", "/etc/hostname"), FontError);
    EXPECT_THROW(FontFace::LoadFile("Gone", "/nonexistent/font.ttf"), FontError);
}

TEST(Utf8, DecodesCharactersAndReplacesBrokenSequences) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"Ab", U"Ab"},
        {"\xC3\xA7\xC4\xB1", U"çı"},                     // Turkish
        {"\xE2\x82\xAC", U"€"},                          // three bytes
        {"\xF0\x9F\x9A\x97", U"\U0001F697"},             // four bytes
        {"a\xC3", U"a\uFFFD"},                           // cut short at the end
        {"\xE2\x28\xA1x", U"\uFFFD(\uFFFDx"},            // a bad continuation byte
        {"\xC0\xAF", U"\uFFFD"},                         // overlong form of '/'
        {"\xED\xA0\x80", U"\uFFFD"},                     // a surrogate
        {"\xFF\xFEz", U"\uFFFD\uFFFDz"},                 // bytes that never start a character
    };
    for (auto& c : cases) {
        auto got = DecodeUtf8(c.in);
        EXPECT_EQ(std::u32string(got.begin(), got.end()), c.out) << c.in;
    }
}

TEST_F(TextTest, WrapsAtSpacesAndShrinksToFit) {
    // Wide enough: one line, the full size.
    TextLayout one = Layout("Fill up the tank?", 400, 40);
    EXPECT_EQ(one.lines, 1);
    EXPECT_FLOAT_EQ(one.scale, 1.0f);

    // Narrow: the words go onto lines of their own, none wider than the label.
    TextLayout wrapped = Layout("Fill up the tank?", 70, 200);
    EXPECT_GE(wrapped.lines, 3);
    EXPECT_LE(MaxX(wrapped) - MinX(wrapped), 71.0f);

    // Narrow and low: smaller type until it fits the height.
    TextLayout shrunk = Layout("Climb the hill before the clock runs out.", 120, 30);
    EXPECT_LT(shrunk.scale, 1.0f);
    EXPECT_LE(shrunk.height, 30.5f);

    // Clamped: what does not fit is dropped, at full size.
    TextLayout clamped = Layout("one two three four five six", 60, 30, UILabel::Overflow::ClampContent);
    EXPECT_FLOAT_EQ(clamped.scale, 1.0f);
    EXPECT_EQ(clamped.lines, 1);

    // Resizing freely never wraps.
    TextLayout free = Layout("one two three four five six", 60, 30, UILabel::Overflow::ResizeFreely);
    EXPECT_EQ(free.lines, 1);
    EXPECT_GT(free.width, 100.0f);

    // Explicit line breaks.
    EXPECT_EQ(Layout("a\nb\nc", 400, 400).lines, 3);
}

TEST_F(TextTest, AlignsByThePivot) {
    // A 200-wide label: left pivot starts the text at the left edge, right pivot ends it at the right
    // edge, the centre pivot centres it.
    TextLayout left = Layout("Hill", 200, 40, UILabel::Overflow::ShrinkContent, UIPivot::Left);
    EXPECT_NEAR(MinX(left), 0.0f, 3.0f);
    TextLayout right = Layout("Hill", 200, 40, UILabel::Overflow::ShrinkContent, UIPivot::Right);
    EXPECT_NEAR(MaxX(right), 0.0f, 3.0f);
    TextLayout centre = Layout("Hill", 200, 40);
    EXPECT_NEAR((MinX(centre) + MaxX(centre)) * 0.5f, 0.0f, 3.0f);
    // A top pivot hangs the text below the pivot point.
    TextLayout top = Layout("Hill", 200, 40, UILabel::Overflow::ShrinkContent, UIPivot::Top);
    for (auto& q : top.quads) EXPECT_LE(q.y1, 0.5f);
}

TEST_F(TextTest, GlyphsAreRasterisedAtTheirScreenSize) {
    // Twice the screen pixels per unit: same size in local units, glyphs twice as many texels.
    TextLayout a = Layout("H", 200, 100, UILabel::Overflow::ShrinkContent, UIPivot::Center, 20, 1);
    TextLayout b = Layout("H", 200, 100, UILabel::Overflow::ShrinkContent, UIPivot::Center, 20, 2);
    ASSERT_EQ(a.quads.size(), 1u);
    ASSERT_EQ(b.quads.size(), 1u);
    EXPECT_NEAR(a.quads[0].y1 - a.quads[0].y0, b.quads[0].y1 - b.quads[0].y0, 1.0f);
    float texelsA = (a.quads[0].v1 - a.quads[0].v0) * float(atlas.size());
    float texelsB = (b.quads[0].v1 - b.quads[0].v0) * float(atlas.size());
    EXPECT_NEAR(std::fabs(texelsB), 2 * std::fabs(texelsA), 2.0f);
    // Coverage landed in the atlas.
    const auto& px = atlas.pixels();
    EXPECT_GT(std::count_if(px.begin(), px.end(), [](std::uint8_t v) { return v > 128; }), 20);
}

TEST_F(TextTest, AFullAtlasStartsOverAndTheLayoutStaysValid) {
    GlyphAtlas tiny(64);
    TextLayoutParams p;
    p.fontSize = 24;
    p.width = 2000;
    p.height = 100;
    // Texts of four letters until the tiny atlas has to start over; the text that made it start over
    // must still point at its own ink.
    const char* texts[] = {"ABCD", "EFGH", "IJKL", "MNOP", "QRST", "UVWX", "abcd", "efgh", "ijkl", "mnop"};
    bool restarted = false;
    for (const char* t : texts) {
        TextLayout l = LayoutText(*face, tiny, t, p);
        if (tiny.generation() == 1) continue;
        restarted = true;
        ASSERT_EQ(l.quads.size(), 4u) << t;
        for (auto& q : l.quads) {
            int x0 = int(q.u0 * 64), x1 = int(q.u1 * 64), y0 = int(q.v1 * 64), y1 = int(q.v0 * 64);
            int ink = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) ink += tiny.pixels()[std::size_t(y * 64 + x)] > 100;
            EXPECT_GT(ink, 3) << t;
        }
        break;
    }
    EXPECT_TRUE(restarted);
}

}  // namespace

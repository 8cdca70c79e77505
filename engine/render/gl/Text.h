#pragma once
// Text for the labels: TrueType faces read with stb_truetype, a glyph atlas that rasterises glyphs at
// the pixel size they are shown at, and the layout of a label's text inside its rectangle (wrapping,
// shrinking to fit, alignment). All of it runs on the CPU; the GL side only uploads the atlas.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/Widgets.h"

namespace engine {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where fonts are looked for: RUTMARK_FONTS (folders separated by ':'), then Debian's DejaVu folder.
std::vector<std::string> FontSearchPath();
// The file of a font by name ("DejaVuSans" -> .../DejaVuSans.ttf); throws FontError naming every
// place it looked when there is none.
std::string FindFontFile(const std::string& name);

// Decodes UTF-8; a broken sequence reads as U+FFFD and decoding goes on after it.
std::vector<char32_t> DecodeUtf8(std::string_view text);

class GlyphAtlas;

struct Glyph {
    // Placement relative to the pen on the baseline, y up, in pixels.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float advance = 0;
    // Rectangle in the atlas in texels, (ax, ay) its top-left corner (atlas rows run top down, row 0
    // first, as they are uploaded); empty for a blank glyph.
    int ax = 0, ay = 0, aw = 0, ah = 0;
};

class FontFace {
public:
    // Throws FontError when the file is missing or is not a font.
    static std::shared_ptr<FontFace> Load(const std::string& name);
    static std::shared_ptr<FontFace> LoadFile(const std::string& name, const std::string& path);
    ~FontFace();

    const std::string& name() const { return name_; }
    // Line metrics at a pixel height (the font's ascent minus descent).
    float Ascent(float px) const;
    float Descent(float px) const;  // negative
    float LineHeight(float px) const;
    float Kerning(char32_t a, char32_t b, float px) const;
    bool HasGlyph(char32_t c) const;

    // The glyph at a whole pixel size, rasterised into the atlas on first use. A character the font
    // lacks shows the font's missing-glyph box.
    const Glyph& GetGlyph(GlyphAtlas& atlas, char32_t c, int px);

private:
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
};

// An 8-bit coverage picture shared by every face, packed in shelves. When it is full it starts over
// (its generation grows, and every cached glyph and layout made before is dropped).
class GlyphAtlas {
public:
    explicit GlyphAtlas(int size = 1024);
    int size() const { return size_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Grows with every change the GL side must upload.
    std::uint64_t version() const { return version_; }
    std::uint64_t generation() const { return generation_; }
    // Space for a w x h bitmap (with a one-texel gap); false when it cannot fit even in an empty atlas.
    bool Allocate(int w, int h, int& x, int& y);
    std::uint8_t* Row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(size_); }
    void Touch() { ++version_; }
    void Reset();

private:
    friend class FontFace;
    int size_;
    std::vector<std::uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    std::uint64_t version_ = 1, generation_ = 1;
};

// One positioned glyph of a laid-out text, in the label's local units (virtual pixels, y up), with
// its atlas texture coordinates (0..1).
struct TextQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    int line;
};

struct TextLayoutParams {
    int fontSize = 16;          // virtual pixels
    float pixelsPerUnit = 1;    // screen pixels per local unit, so glyphs are rasterised sharp
    int width = 100, height = 100;
    UIPivot pivot = UIPivot::Center;
    UILabel::Overflow overflow = UILabel::Overflow::ShrinkContent;
    UILabel::Alignment alignment = UILabel::Alignment::Automatic;
};

struct TextLayout {
    std::vector<TextQuad> quads;
    int lines = 0;
    float width = 0, height = 0;  // extent of the text, local units
    float scale = 1;              // the font size used over the one asked for (ShrinkContent)
};

// Lays out UTF-8 text in the rectangle the params describe (around the pivot, as the widget's). Lines
// break at '\n' and, except when resizing freely, at spaces (or inside a word too long for a line).
// ShrinkContent makes the text smaller until it fits; ClampContent drops the lines that do not fit.
TextLayout LayoutText(FontFace& face, GlyphAtlas& atlas, std::string_view text, const TextLayoutParams& p);

}  // namespace engine

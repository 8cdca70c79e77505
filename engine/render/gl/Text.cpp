/*
 * Turns UTF-8 label text into positioned, textured glyph rectangles, working on the CPU.
 * LayoutText decodes the text, breaks it into lines by glyph advance, shrinks or clamps it to its
 * box and then places one quad per visible glyph. Measuring and placing both go through
 * FontFace::GetGlyph, which rasterises a glyph into the shared GlyphAtlas on first request. A full
 * atlas is wiped in the middle of a call, so faces compare its generation before they use cached
 * glyphs, and LayoutText compares it to know when a pass must be repeated.
 */
#include "engine/render/gl/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
// stb comes in as a system header: its warnings stay quiet.
#include <stb_truetype.h>

namespace engine {

// ---------------------------------------------------------------- files

std::vector<std::string> FontSearchPath() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("RUTMARK_FONTS"); env && *env) {
        std::string all = env;
        std::size_t start = 0;
        // Empty parts are skipped, so "a::b" gives a and b. The last part has no ':' after it; end
        // becomes the length there, start moves one past it and the loop stops.
        while (start <= all.size()) {
            std::size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) dirs.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    dirs.push_back("/usr/share/fonts/truetype/dejavu");
    return dirs;
}

std::string FindFontFile(const std::string& name) {
    std::string looked;
    // A font name is a file name without folders: nothing outside the font folders is ever opened.
    bool plain = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                 name != "." && name != "..";
    // A name that is not plain skips the search, so the error thrown below then carries no list of
    // places.
    if (plain) {
        for (const std::string& dir : FontSearchPath()) {
            std::filesystem::path p = std::filesystem::path(dir) / (name + ".ttf");
            std::error_code ec;
            // The error_code overload reports a missing or unreadable folder as false instead of
            // throwing, so the search moves on to the next folder.
            if (std::filesystem::is_regular_file(p, ec)) return p.string();
            looked += (looked.empty() ? "" : ", ") + p.string();
        }
    }
    throw FontError("font '" + name + "' not found" + (looked.empty() ? "" : " (looked for " + looked + ")") +
                    "; install fonts-dejavu-core or set RUTMARK_FONTS");
}

// Reads one lead byte, which tells how many continuation bytes follow, then adds six bits from
// each. For example E2 82 AC gives 0x2, then 0x82, then 0x20AC. In E2 82 41 the third byte does
// not continue the sequence, so the result is one U+FFFD followed by 'A'.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes. It is -1 for a byte that cannot start a
        // character, such as a stray continuation byte; each of those becomes its own U+FFFD.
        int n = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (n < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            std::size_t at = i + std::size_t(k);
            if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin[n] is the smallest value that needs n continuation bytes. C0 80 decodes to 0, below
        // 0x80, and is refused. The test on ok comes first because a sequence that was cut short
        // leaves cp half built.
        if (ok && (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            // Skip the continuation bytes that belong to the broken sequence.
            while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(n) + 1;
    }
    return out;
}

// ---------------------------------------------------------------- atlas

GlyphAtlas::GlyphAtlas(int size) : size_(std::max(64, size)), pixels_(std::size_t(size_) * std::size_t(size_), 0) {}

// Wipes the picture and bumps both counters: generation tells the holders of glyph rectangles that
// these are void, version tells the uploader that the pixels changed. Rectangles handed out
// earlier must not be used after this.
void GlyphAtlas::Reset() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t(0));
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    ++generation_;
    ++version_;
}

// Fills the current shelf from left to right and opens a new one below it when the row is used up.
// The cursor starts at 1 and moves by w + 1, which keeps an empty texel around each bitmap: a 10
// wide glyph at x = 1 puts the next at 12. False means either too big for the atlas or no room
// left now; GetGlyph tells them apart by resetting and trying once more.
bool GlyphAtlas::Allocate(int w, int h, int& x, int& y) {
    if (w + 2 > size_ || h + 2 > size_) return false;
    if (shelfX_ + w + 1 > size_) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    // The current shelf is the lowest one, so a taller glyph may still raise its height; nothing
    // lies beneath it yet.
    shelfH_ = std::max(shelfH_, h);
    return true;
}

// ---------------------------------------------------------------- faces

struct FontFace::Impl {
    // info keeps pointers into these bytes, so they must stay unchanged and live as long as info
    // does.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    // Atlas generation the cached glyphs belong to. It starts at 0 while an atlas starts at 1, so
    // the first GetGlyph call brings it up to date.
    std::uint64_t generation = 0;
    // Factor from font units to pixels such that ascent minus descent comes out as px.
    float Scale(float px) const { return stbtt_ScaleForPixelHeight(&info, px); }
};

// Defined here because unique_ptr needs the complete Impl type to delete it.
FontFace::~FontFace() = default;

std::shared_ptr<FontFace> FontFace::Load(const std::string& name) { return LoadFile(name, FindFontFile(name)); }

std::shared_ptr<FontFace> FontFace::LoadFile(const std::string& name, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FontError("font '" + name + "' cannot be read from " + path);
    // The constructor is private, which make_shared could not reach.
    std::shared_ptr<FontFace> f(new FontFace());
    f->name_ = name;
    f->impl_ = std::make_unique<Impl>();
    f->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto& d = f->impl_->data;
    // A file too short to hold a font header is turned away before stb reads from it.
    int offset = d.size() >= 12 ? stbtt_GetFontOffsetForIndex(d.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&f->impl_->info, d.data(), offset))
        throw FontError("font '" + name + "' in " + path + " is not a TrueType font");
    // These are unscaled font units; the metric methods multiply them by the scale of the
    // requested size.
    stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent, &f->impl_->lineGap);
    return f;
}

float FontFace::Ascent(float px) const { return float(impl_->ascent) * impl_->Scale(px); }
float FontFace::Descent(float px) const { return float(impl_->descent) * impl_->Scale(px); }
float FontFace::LineHeight(float px) const {
    return float(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->Scale(px);
}
float FontFace::Kerning(char32_t a, char32_t b, float px) const {
    return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) * impl_->Scale(px);
}
// Index 0 is the font's missing-glyph entry.
bool FontFace::HasGlyph(char32_t c) const { return stbtt_FindGlyphIndex(&impl_->info, int(c)) != 0; }

// Returns the cached glyph or rasterises it now. The reference points into the face's own map:
// adding glyphs leaves it valid, but an atlas restart clears the map, so callers should be done
// with it before they ask for another glyph.
const Glyph& FontFace::GetGlyph(GlyphAtlas& atlas, char32_t c, int px) {
    // Another face may have restarted the shared atlas since the last call. Just the number is
    // compared, not the atlas itself, so a face has to stay with one atlas.
    if (impl_->generation != atlas.generation()) {
        impl_->glyphs.clear();
        impl_->generation = atlas.generation();
    }
    px = std::clamp(px, 1, 512);
    // Pixel size in the upper 32 bits, character in the lower, so one character has a separate
    // entry for each size.
    std::uint64_t key = (std::uint64_t(px) << 32) | std::uint64_t(c);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;

    float scale = impl_->Scale(float(px));
    int index = stbtt_FindGlyphIndex(&impl_->info, int(c));
    Glyph g;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
    g.advance = float(adv) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0 && c != U' ') {
        int ax = 0, ay = 0;
        if (!atlas.Allocate(w, h, ax, ay)) {
            // Full: start over. Glyphs cached before are gone, so layouts made with them are redone.
            atlas.Reset();
            impl_->glyphs.clear();
            impl_->generation = atlas.generation();
            // A glyph too big even for the fresh atlas is cached as blank. It keeps its advance,
            // so the text around it does not move.
            if (!atlas.Allocate(w, h, ax, ay)) w = h = 0;
        }
        if (w > 0) {
            stbtt_MakeGlyphBitmap(&impl_->info, atlas.Row(ay) + ax, w, h, atlas.size(), scale, scale, index);
            atlas.Touch();
            g.ax = ax;
            g.ay = ay;
            g.aw = w;
            g.ah = h;
            g.x0 = float(x0);
            g.x1 = float(x1);
            // stb measures y downwards from the baseline and Glyph upwards, so the two ends swap
            // as well as change sign: a box from -12 to 3 becomes y0 = -3, y1 = 12.
            g.y0 = float(-y1);
            g.y1 = float(-y0);
        }
    }
    return impl_->glyphs.emplace(key, g).first->second;
}

// ---------------------------------------------------------------- layout

namespace {

struct Line {
    std::vector<char32_t> chars;
    float width = 0;
};

// Pen movement for c, including the kerning against prev; prev is 0 at the start of a line.
float Advance(FontFace& face, GlyphAtlas& atlas, char32_t c, char32_t prev, int px) {
    float a = face.GetGlyph(atlas, c, px).advance;
    if (prev) a += face.Kerning(prev, c, float(px));
    return a;
}

// Breaks the text into lines no wider than maxWidth pixels (no limit when maxWidth <= 0).
std::vector<Line> BreakLines(FontFace& face, GlyphAtlas& atlas, const std::vector<char32_t>& text, int px,
                             float maxWidth) {
    // Starting with one line means that empty text still counts as one line high.
    std::vector<Line> lines(1);
    // Index of the latest space in the current line, or npos when it has none; it must be reset
    // whenever a new line starts.
    std::size_t lastSpace = std::string::npos;
    for (char32_t c : text) {
        Line* line = &lines.back();
        if (c == U'\r') continue;
        if (c == U'\n') {
            lines.emplace_back();
            lastSpace = std::string::npos;
            continue;
        }
        if (c == U'\t') c = U' ';
        char32_t prev = line->chars.empty() ? 0 : line->chars.back();
        float a = Advance(face, atlas, c, prev, px);
        // Spaces may hang over the edge, since they are trimmed at the end. A line takes at least
        // one character, so a glyph wider than the box gets a line to itself. With "hello wor" and
        // an 'l' that does not fit, "hello" stays, "wor" moves down and the 'l' joins it. Without
        // a space the break falls inside the word, right before c.
        if (maxWidth > 0 && c != U' ' && line->width + a > maxWidth + 0.01f && !line->chars.empty()) {
            Line next;
            if (lastSpace != std::string::npos) {
                // Move the word after the last space to the next line; the space goes.
                next.chars.assign(line->chars.begin() + std::ptrdiff_t(lastSpace) + 1, line->chars.end());
                line->chars.resize(lastSpace);
            }
            auto measure = [&](Line& l) {
                l.width = 0;
                char32_t p = 0;
                for (char32_t ch : l.chars) {
                    l.width += Advance(face, atlas, ch, p, px);
                    p = ch;
                }
            };
            // Both parts are measured afresh: the old width included the moved word, and that
            // word's first letter no longer has anything to kern against.
            measure(*line);
            measure(next);
            lines.push_back(std::move(next));
            // push_back may have moved the lines in memory, so the pointer is taken again.
            line = &lines.back();
            lastSpace = std::string::npos;
            prev = line->chars.empty() ? 0 : line->chars.back();
            a = Advance(face, atlas, c, prev, px);
        }
        if (c == U' ') lastSpace = line->chars.size();
        line->chars.push_back(c);
        line->width += a;
    }
    // Trailing spaces take no room when aligning.
    for (Line& l : lines)
        while (!l.chars.empty() && l.chars.back() == U' ') {
            l.chars.pop_back();
            l.width -= face.GetGlyph(atlas, U' ', px).advance;
        }
    return lines;
}

}  // namespace

TextLayout LayoutText(FontFace& face, GlyphAtlas& atlas, std::string_view utf8, const TextLayoutParams& p) {
    std::vector<char32_t> text = DecodeUtf8(utf8);
    // Guards the divisions by ppu further down against zero and negative scales.
    float ppu = p.pixelsPerUnit > 1e-4f ? p.pixelsPerUnit : 1.0f;
    bool wrap = p.overflow != UILabel::Overflow::ResizeFreely;
    float boxW = float(std::max(0, p.width)) * ppu;
    float boxH = float(std::max(0, p.height)) * ppu;

    float scale = 1;
    int px = 1;
    std::vector<Line> lines;
    // Only ShrinkContent goes round more than once. Each round asks for 7% less and wraps again,
    // since smaller letters break elsewhere: size 16 at one pixel per unit tries 16, 15, 14, 13
    // and so on. It stops at 4 pixels or after about 60 rounds, even if the text still does not
    // fit.
    for (int attempt = 0;; ++attempt) {
        std::uint64_t generation = atlas.generation();
        px = std::max(1, int(std::lround(float(p.fontSize) * scale * ppu)));
        lines = BreakLines(face, atlas, text, px, wrap ? boxW : 0);
        if (atlas.generation() != generation) {
            // The atlas started over while measuring: measure again on the fresh atlas.
            lines = BreakLines(face, atlas, text, px, wrap ? boxW : 0);
        }
        if (p.overflow != UILabel::Overflow::ShrinkContent || px <= 4 || attempt > 60) break;
        float h = float(lines.size()) * face.LineHeight(float(px));
        float w = 0;
        for (auto& l : lines) w = std::max(w, l.width);
        if (h <= boxH + 0.5f && w <= boxW + 0.5f) break;
        scale *= 0.93f;
    }

    float lineH = face.LineHeight(float(px));
    if (p.overflow == UILabel::Overflow::ClampContent && lineH > 0) {
        // Whole lines that fit, with half a pixel of tolerance: a 50 pixel box with 18.6 pixel
        // lines holds floor(50.5 / 18.6) = 2.
        std::size_t fit = std::size_t(std::max(0.0f, std::floor((boxH + 0.5f) / lineH)));
        if (lines.size() > fit) lines.resize(fit);
    }

    TextLayout out;
    out.scale = scale;
    out.lines = int(lines.size());
    float textW = 0;
    for (auto& l : lines) textW = std::max(textW, l.width);
    float textH = float(lines.size()) * lineH;
    out.width = textW / ppu;
    out.height = textH / ppu;

    // The rectangle the text sits in, in pixels around the pivot; resizing overflows take the text's own.
    Vector2 pv = PivotOffset(p.pivot);
    float rectW = p.overflow == UILabel::Overflow::ResizeFreely ? textW : boxW;
    float rectH = (p.overflow == UILabel::Overflow::ResizeFreely || p.overflow == UILabel::Overflow::ResizeHeight)
                      ? textH
                      : boxH;
    // The pivot is the origin, so a pv.x of 0.5 puts the left edge half a width to its left.
    float left = -pv.x * rectW, bottom = -pv.y * rectH;
    float top = bottom + rectH;
    // Vertically the text follows the pivot: top, middle or bottom of the rectangle.
    float textTop = pv.y > 0.75f ? top : pv.y < 0.25f ? bottom + textH : bottom + (rectH + textH) * 0.5f;

    UILabel::Alignment align = p.alignment;
    if (align == UILabel::Alignment::Automatic)
        align = pv.x < 0.25f ? UILabel::Alignment::Left
                : pv.x > 0.75f ? UILabel::Alignment::Right
                               : UILabel::Alignment::Center;
    float ascent = face.Ascent(float(px));
    // Walks the lines again with the size and breaks now settled. It clears the quads first
    // because it can run twice.
    auto place = [&] {
        out.quads.clear();
        float inv = 1.0f / float(atlas.size());
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const Line& l = lines[li];
            float x = left;
            if (align == UILabel::Alignment::Center) x = left + (rectW - l.width) * 0.5f;
            if (align == UILabel::Alignment::Right) x = left + rectW - l.width;
            // Whole pixels keep the glyphs sharp.
            x = std::round(x);
            float baseline = std::round(textTop - float(li) * lineH - ascent);
            char32_t prev = 0;
            for (char32_t c : l.chars) {
                if (prev) x += face.Kerning(prev, c, float(px));
                const Glyph& g = face.GetGlyph(atlas, c, px);
                if (g.aw > 0) {
                    TextQuad q;
                    // The pen keeps its fractional position and just the drawn copy is rounded, so
                    // rounding errors do not add up along the line. Dividing by ppu returns to
                    // local units.
                    q.x0 = (std::round(x) + g.x0) / ppu;
                    q.x1 = (std::round(x) + g.x1) / ppu;
                    q.y0 = (baseline + g.y0) / ppu;
                    q.y1 = (baseline + g.y1) / ppu;
                    q.u0 = float(g.ax) * inv;
                    q.u1 = float(g.ax + g.aw) * inv;
                    q.v0 = float(g.ay + g.ah) * inv;  // bottom of the glyph
                    q.v1 = float(g.ay) * inv;         // top
                    q.line = int(li);
                    out.quads.push_back(q);
                }
                x += g.advance;
                prev = c;
            }
        }
    };
    std::uint64_t generation = atlas.generation();
    place();
    // An atlas that started over part way leaves the first glyphs pointing at nothing: place again.
    if (atlas.generation() != generation) place();
    return out;
}

}  // namespace engine

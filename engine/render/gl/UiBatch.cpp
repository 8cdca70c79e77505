/*
 * Turns a list of UI widgets into one vertex and index buffer, cut into batches that share a kind
 * and a texture. UiBuilder::Build sorts the widgets into drawing order, and the Add methods each
 * call Begin to pick the batch and then append world-space vertices, counting their indices into
 * the last batch. Indices must therefore be added right after the matching Begin. Label layouts
 * are kept between calls and made again when the label's inputs or the glyph atlas generation
 * change; FontLibrary supplies the faces and the atlas behind them.
 */
#include "engine/render/gl/UiBatch.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

// ---------------------------------------------------------------- fonts

FontLibrary::FontLibrary(const std::string& defaultFace) {
    // A missing default face throws out of the constructor. Get relies on this: default_ is what
    // it falls back to.
    default_ = FontFace::Load(defaultFace);
    faces_[defaultFace] = default_;
}

// Loads a face on first request and keeps it. A failure is stored as a null entry, so the error is
// logged once and the folders are not searched again for each label in each frame.
FontFace& FontLibrary::Get(const std::string& name) {
    if (name.empty()) return *default_;
    auto it = faces_.find(name);
    if (it == faces_.end()) {
        std::shared_ptr<FontFace> f;
        try {
            f = FontFace::Load(name);
        } catch (const FontError& e) {
            Debug::LogError(std::string(e.what()) + "; labels asking for it use " + default_->name());
        }
        it = faces_.emplace(name, f).first;
    }
    return it->second ? *it->second : *default_;
}

// ---------------------------------------------------------------- ordering

namespace {

// Depth of the nearest panel, starting at the widget's own object and going up; 0 when there is
// none.
int PanelDepth(const UIWidget* w) {
    for (Transform* t = w->transform(); t; t = t->parent())
        if (auto* p = t->gameObject()->GetComponent<UIPanel>()) return p->depth;
    return 0;
}

Color32 ToBytes(const Color& c) {
    // Clamping comes first because a value outside 0..1 would wrap around in a byte; 0.5 becomes
    // 128.
    auto b = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Color32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Positions are put into world space here, which is what lets widgets with different transforms
// share a batch.
GlVertex Vert(const Matrix4x4& m, float x, float y, float u, float v, const Color32& c) {
    Vector3 p = m.MultiplyPoint3x4({x, y, 0});
    return GlVertex{p.x, p.y, p.z, 0, 0, -1, u, v, c.r, c.g, c.b, c.a};
}

// Appends one rectangle as two triangles, with corners in the order bottom left, top left, top
// right, bottom right. Begin must have been called, as the indices are counted into the last
// batch.
void Quad(UiGeometry& out, const Matrix4x4& m, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
          float v1, const Color32& c) {
    // Empty rectangles vanish here, so a sliced sprite without borders needs no special case.
    if (x1 <= x0 || y1 <= y0) return;
    auto base = std::uint32_t(out.vertices.size());
    out.vertices.push_back(Vert(m, x0, y0, u0, v0, c));
    out.vertices.push_back(Vert(m, x0, y1, u0, v1, c));
    out.vertices.push_back(Vert(m, x1, y1, u1, v1, c));
    out.vertices.push_back(Vert(m, x1, y0, u1, v0, c));
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + i);
    out.batches.back().indexCount += 6;
}

}  // namespace

// Where a widget stands in the hierarchy, for ties of depth: its scene among the loaded ones, its root
// among the scene's roots, the sibling index of each object down to its own, then -1 (an object's own
// widgets come before its children's) and its place on that object. Roots are looked up once per call
// (finding one walks its scene).
class HierarchyPaths {
public:
    // Builds the path from the leaf upwards and then reverses it. The third component of an object
    // that is child 1 of root 3 in scene 0 gets {0, 3, 1, -1, 2}. A widget on that object's first
    // child gets {0, 3, 1, 0, -1, ...} and sorts later, because -1 is below any sibling index.
    std::vector<int> Of(const UIWidget* w) {
        std::vector<int> path;
        const GameObject* g = w->gameObject();
        const Transform* t = g->transform();
        for (; t->parent(); t = t->parent()) path.push_back(t->GetSiblingIndex());
        path.push_back(RootIndex(t->gameObject()));
        path.push_back(SceneIndex(t->gameObject()->scene()));
        std::reverse(path.begin(), path.end());
        const auto& comps = g->Components();
        path.push_back(-1);
        path.push_back(int(std::find_if(comps.begin(), comps.end(), [w](const auto& c) { return c.get() == w; }) -
                           comps.begin()));
        return path;
    }

private:
    int RootIndex(const GameObject* root) {
        auto it = roots_.find(root);
        if (it == roots_.end()) it = roots_.emplace(root, root->transform()->GetSiblingIndex()).first;
        return it->second;
    }
    int SceneIndex(const Scene* s) {
        if (!scenesRead_) {
            if (Engine* e = Engine::TryCurrent()) scenes_ = e->LoadedScenes();
            scenesRead_ = true;
        }
        // A scene that is not in the list gets the index one past the end and sorts after the
        // loaded ones. Without an engine the list is empty and every scene gets 0.
        return int(std::find(scenes_.begin(), scenes_.end(), s) - scenes_.begin());
    }
    std::unordered_map<const GameObject*, int> roots_;
    std::vector<Scene*> scenes_;
    bool scenesRead_ = false;
};

// Orders by panel depth, then widget depth, then place in the hierarchy, lowest first. The keys
// are worked out once up front, because finding them walks the hierarchy and the comparison runs
// many times. std::sort does not preserve the order of equal elements, so the path is what keeps
// ties steady from frame to frame.
void UiBuilder::SortForDrawing(std::vector<UIWidget*>& widgets) {
    struct Keyed {
        int panel, depth;
        std::vector<int> path;
        UIWidget* widget;
    };
    HierarchyPaths paths;
    std::vector<Keyed> keyed;
    keyed.reserve(widgets.size());
    for (UIWidget* w : widgets) keyed.push_back({PanelDepth(w), w->depth, paths.Of(w), w});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.panel != b.panel) return a.panel < b.panel;
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.path < b.path;
    });
    for (std::size_t i = 0; i < widgets.size(); ++i) widgets[i] = keyed[i].widget;
}

// Makes sure the last batch has this kind and texture. Just the last one is considered: joining an
// earlier batch would draw the widget beneath those added in between.
void UiBuilder::Begin(UiGeometry& out, UiDrawBatch::Kind kind, const std::shared_ptr<Texture>& tex) {
    if (!out.batches.empty()) {
        UiDrawBatch& b = out.batches.back();
        if (b.kind == kind && b.texture == tex) return;
        // Nothing was added to the last batch, so its firstIndex still equals the end of the index
        // list and it can be given a new purpose.
        if (b.indexCount == 0) {
            b.kind = kind;
            b.texture = tex;
            return;
        }
    }
    UiDrawBatch b;
    b.kind = kind;
    b.texture = tex;
    b.firstIndex = out.indices.size();
    out.batches.push_back(b);
}

// Takes the list by value, so the sort leaves the caller's order alone. Geometry is appended to
// out, which is not cleared here.
void UiBuilder::Build(std::vector<UIWidget*> widgets, const Matrix4x4& viewProj, int vw, int vh, UiGeometry& out) {
    SortForDrawing(widgets);
    for (UIWidget* w : widgets) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        Matrix4x4 m = w->transform()->localToWorldMatrix();
        Color c = w->color;
        c.a = w->finalAlpha();
        Color32 c32 = ToBytes(c);
        std::size_t before = out.indices.size();
        if (auto* l = dynamic_cast<UILabel*>(w)) {
            AddLabel(*l, m, viewProj, vw, vh, out);
        } else if (auto* s = dynamic_cast<UISprite*>(w)) {
            AddSprite(*s, m, c32, out);
        } else if (auto* t = dynamic_cast<UITexture*>(w)) {
            AddTexture(*t, m, c32, out);
        }
        // Counts a widget only if it added indices; an empty label or a fill at zero does not
        // count.
        if (out.indices.size() != before) out.widgets++;
    }
    // A sprite filled to zero calls Begin and then adds nothing, which can leave an empty batch at
    // the end.
    if (!out.batches.empty() && out.batches.back().indexCount == 0) out.batches.pop_back();
}

// Drops the layouts of labels that are not in live. The stored keys are compared by address and
// not dereferenced, so a label that is already destroyed can be dropped too; the widgets in live
// must still exist.
void UiBuilder::Forget(const std::vector<UIWidget*>& live) {
    std::unordered_set<const UILabel*> keep;
    for (UIWidget* w : live)
        if (auto* l = dynamic_cast<UILabel*>(w)) keep.insert(l);
    for (auto it = labels_.begin(); it != labels_.end();) it = keep.count(it->first) ? std::next(it) : labels_.erase(it);
}

// ---------------------------------------------------------------- sprites

void UiBuilder::AddSprite(UISprite& s, const Matrix4x4& m, const Color32& c, UiGeometry& out) {
    const UISpriteData* sd = s.GetAtlasSprite();
    std::shared_ptr<Texture> tex = (sd && s.atlas) ? std::static_pointer_cast<Texture>(s.atlas->GetTexture()) : nullptr;
    // A sprite with no picture shows as a flat rectangle of its colour.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (tex) {
        float W = float(tex->width()), H = float(tex->height());
        // A sprite at row 0, 32 rows high, in a picture 128 high gets v1 = 1 and v0 = 0.75.
        u0 = float(sd->x) / W;
        u1 = float(sd->x + sd->width) / W;
        // Atlas rectangles count rows from the top of the picture; texture rows run bottom first.
        v1 = 1.0f - float(sd->y) / H;
        v0 = 1.0f - float(sd->y + sd->height) / H;
    }
    // Runs before the type is looked at, so each case below can append straight away.
    Begin(out, tex ? UiDrawBatch::Kind::Texture : UiDrawBatch::Kind::Solid, tex);
    auto corners = s.localCorners();
    float x0 = corners[0].x, y0 = corners[0].y, x1 = corners[2].x, y1 = corners[2].y;
    // Texture coordinate of a point inside the widget, for shapes that show part of the picture.
    // The lower limit on the divisor avoids dividing by zero when a side has no length.
    auto uvAt = [&](float x, float y, float& u, float& v) {
        u = u0 + (u1 - u0) * (x - x0) / std::max(1e-6f, x1 - x0);
        v = v0 + (v1 - v0) * (y - y0) / std::max(1e-6f, y1 - y0);
    };

    // A case that cannot be drawn its own way breaks out to the plain stretched quad at the end;
    // one that has finished drawing returns.
    switch (s.type) {
        case UISprite::Type::Sliced: {
            if (!sd || !tex) break;
            float W = float(tex->width()), H = float(tex->height());
            // Borders in local units: the atlas's pixels times their size.
            const float unit = s.atlas->pixelSize;
            float bl = float(sd->borderLeft) * unit, br = float(sd->borderRight) * unit;
            float bt = float(sd->borderTop) * unit, bb = float(sd->borderBottom) * unit;
            // Borders larger than the widget shrink together.
            float w = x1 - x0, h = y1 - y0;
            // With w = 30 and borders of 20 and 40, k is 0.5 and they become 10 and 20, leaving no
            // width for the middle column. The texture coordinates below are not scaled, so the
            // whole border picture is squeezed into the smaller space.
            if (bl + br > w && bl + br > 0) {
                float k = w / (bl + br);
                bl *= k;
                br *= k;
            }
            if (bt + bb > h && bt + bb > 0) {
                float k = h / (bt + bb);
                bt *= k;
                bb *= k;
            }
            float xs[4] = {x0, x0 + bl, x1 - br, x1};
            float ys[4] = {y0, y0 + bb, y1 - bt, y1};
            // The same cuts as xs and ys, but measured in texels of the picture. Corners keep
            // their size, while the edges and the middle stretch.
            float us[4] = {u0, u0 + float(sd->borderLeft) / W, u1 - float(sd->borderRight) / W, u1};
            float vs[4] = {v0, v0 + float(sd->borderBottom) / H, v1 - float(sd->borderTop) / H, v1};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    Quad(out, m, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], c);
            return;
        }
        case UISprite::Type::Tiled: {
            if (!sd || !tex || sd->width <= 0 || sd->height <= 0) break;
            float tw = float(sd->width) * s.atlas->pixelSize, th = float(sd->height) * s.atlas->pixelSize;
            // Tiles smaller than one unit would need a huge number of quads, so the picture is
            // stretched once instead.
            if (tw < 1 || th < 1) break;
            int count = 0;
            // Tiles run from the bottom left. The last column and row are cut, and their texture
            // range with them: tiles of 32 across a width of 80 end with one 16 wide that shows
            // the left half. No more than 4096 tiles are made, which bounds the work for a huge
            // widget.
            for (float y = y0; y < y1 && count < 4096; y += th)
                for (float x = x0; x < x1 && count < 4096; x += tw, ++count) {
                    float xe = std::min(x + tw, x1), ye = std::min(y + th, y1);
                    Quad(out, m, x, y, xe, ye, u0, v0, u0 + (u1 - u0) * (xe - x) / tw, v0 + (v1 - v0) * (ye - y) / th, c);
                }
            return;
        }
        case UISprite::Type::Filled: {
            float f = s.fillAmount();
            if (f <= 0.0001f) return;
            if (s.fillDirection == UISprite::FillDirection::Horizontal ||
                s.fillDirection == UISprite::FillDirection::Vertical) {
                // Moves one edge and takes the texture coordinates at the new corners, so the
                // picture is uncovered rather than squashed. From x = -50 to 50 with f = 0.25, the
                // fill covers -50 to -25, or 25 to 50 when inverted.
                float qx0 = x0, qx1 = x1, qy0 = y0, qy1 = y1;
                if (s.fillDirection == UISprite::FillDirection::Horizontal) {
                    if (s.invert) qx0 = x1 - (x1 - x0) * f;
                    else qx1 = x0 + (x1 - x0) * f;
                } else {
                    if (s.invert) qy0 = y1 - (y1 - y0) * f;
                    else qy1 = y0 + (y1 - y0) * f;
                }
                float a0, b0, a1, b1;
                uvAt(qx0, qy0, a0, b0);
                uvAt(qx1, qy1, a1, b1);
                Quad(out, m, qx0, qy0, qx1, qy1, a0, b0, a1, b1, c);
                return;
            }
            // Radial fills sweep clockwise from their start (counter-clockwise when inverted) around
            // the centre, the bottom middle or the bottom-left corner.
            float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, start = 90, sweep = 360;
            if (s.fillDirection == UISprite::FillDirection::Radial180) {
                cy = y0;
                start = 180;
                sweep = 180;
            } else if (s.fillDirection == UISprite::FillDirection::Radial90) {
                cx = x0;
                cy = y0;
                start = 90;
                sweep = 90;
            }
            // Angles are in degrees, counter-clockwise from the right, so a negative total turns
            // clockwise.
            float total = sweep * f * (s.invert ? 1.0f : -1.0f);
            // An inverted half or quarter fill begins at the other end of its range: Radial180
            // runs from 0 up to 180 instead of from 180 down to 0. A full circle begins at the top
            // both ways.
            if (s.invert) start = s.fillDirection == UISprite::FillDirection::Radial360 ? 90 : start - sweep;
            // One step for every 6 degrees or less: a full circle takes 60, a quarter filled to
            // half covers 45 degrees and takes 8.
            int segments = std::max(2, int(std::ceil(std::fabs(total) / 6.0f)));
            // Follows a ray from the centre to the nearest side of the rectangle it is heading
            // for. Straight up in a box 40 high with the centre in the middle, t is 20. The 1e-6
            // limits matter beyond division by zero: the sine of 180 degrees comes out as a tiny
            // non-zero number, and with the centre on the bottom edge a tiny negative dy would
            // give t = 0 and pull the point onto the centre.
            auto edge = [&](float deg, float& px, float& py) {
                float r = deg * 3.14159265f / 180.0f, dx = std::cos(r), dy = std::sin(r);
                float t = 1e9f;
                if (dx > 1e-6f) t = std::min(t, (x1 - cx) / dx);
                if (dx < -1e-6f) t = std::min(t, (x0 - cx) / dx);
                if (dy > 1e-6f) t = std::min(t, (y1 - cy) / dy);
                if (dy < -1e-6f) t = std::min(t, (y0 - cy) / dy);
                if (t > 1e8f) t = 0;
                px = cx + dx * t;
                py = cy + dy * t;
            };
            // A triangle fan written as plain triangles: the centre at base, then segments + 1
            // points along the rim, each neighbouring pair forming a triangle with the centre.
            auto base = std::uint32_t(out.vertices.size());
            float cu, cv;
            uvAt(cx, cy, cu, cv);
            out.vertices.push_back(Vert(m, cx, cy, cu, cv, c));
            for (int i = 0; i <= segments; ++i) {
                float px, py, pu, pv;
                edge(start + total * float(i) / float(segments), px, py);
                uvAt(px, py, pu, pv);
                out.vertices.push_back(Vert(m, px, py, pu, pv, c));
            }
            for (int i = 0; i < segments; ++i) {
                // Keep the on-screen winding of the quads for every sweep direction.
                std::uint32_t a = base + 1 + std::uint32_t(i), b = a + 1;
                if (total < 0) std::swap(a, b);
                out.indices.insert(out.indices.end(), {base, b, a});
                out.batches.back().indexCount += 3;
            }
            return;
        }
        case UISprite::Type::Simple: break;
    }
    Quad(out, m, x0, y0, x1, y1, u0, v0, u1, v1, c);
}

void UiBuilder::AddTexture(UITexture& t, const Matrix4x4& m, const Color32& c, UiGeometry& out) {
    // The widget's own texture wins over its material's. With neither, nothing is drawn, unlike a
    // sprite, which turns into a flat rectangle.
    std::shared_ptr<Texture> tex = t.mainTexture;
    if (!tex && t.material) tex = t.material->mainTexture();
    if (!tex) return;
    Begin(out, UiDrawBatch::Kind::Texture, tex);
    auto corners = t.localCorners();
    Quad(out, m, corners[0].x, corners[0].y, corners[2].x, corners[2].y, t.uvX, t.uvY, t.uvX + t.uvWidth,
         t.uvY + t.uvHeight, c);
}

// ---------------------------------------------------------------- labels

void UiBuilder::AddLabel(UILabel& l, const Matrix4x4& m, const Matrix4x4& viewProj, int vw, int vh, UiGeometry& out) {
    if (l.text().empty()) return;
    // How many screen pixels one local unit covers, so glyphs are rasterised at the size they show.
    auto toPixels = [&](const Vector3& local) {
        Vector3 wp = m.MultiplyPoint3x4(local);
        Vector4 p = viewProj * Vector4(wp.x, wp.y, wp.z, 1.0f);
        // Keeps the division finite for a point level with the camera.
        float w = std::fabs(p.w) > 1e-6f ? p.w : 1e-6f;
        return Vector2(p.x / w * float(vw) * 0.5f, p.y / w * float(vh) * 0.5f);
    };
    // Measures 100 units along the label's vertical axis and takes the average. toPixels counts
    // from the middle of the screen, which cancels out in the difference.
    Vector2 a = toPixels({0, 0, 0}), b = toPixels({0, 100, 0});
    // 100 units that cover 150.3 pixels give 1.503, and the rounding to 64ths below makes that 96
    // / 64 = 1.5. The limits keep an extreme zoom from asking for absurd glyph sizes.
    float ppu = std::clamp((b - a).magnitude() / 100.0f, 0.05f, 20.0f);

    TextLayoutParams p;
    p.fontSize = l.fontSize;
    // Whole pixel sizes; small wobbles of the scale must not re-rasterise every frame.
    p.pixelsPerUnit = std::round(ppu * 64.0f) / 64.0f;
    p.width = l.width();
    p.height = l.height();
    p.pivot = l.pivot;
    p.overflow = l.overflowMethod;
    p.alignment = l.alignment;

    FontFace& face = fonts_.Get(l.font);
    GlyphAtlas& atlas = fonts_.atlas();
    CachedLabel& cached = labels_[&l];
    // Everything the layout depends on. The generation is included because the quads hold atlas
    // coordinates, which mean nothing after a restart. Colour and position are left out: they are
    // applied to the quads below on every build, so moving or fading a label does not lay it out
    // again.
    bool same = cached.generation == atlas.generation() && cached.text == l.text() && cached.font == l.font &&
                cached.params.fontSize == p.fontSize && cached.params.pixelsPerUnit == p.pixelsPerUnit &&
                cached.params.width == p.width && cached.params.height == p.height && cached.params.pivot == p.pivot &&
                cached.params.overflow == p.overflow && cached.params.alignment == p.alignment;
    if (!same) {
        cached.layout = LayoutText(face, atlas, l.text(), p);
        cached.text = l.text();
        cached.font = l.font;
        cached.params = p;
        // Read after LayoutText, which may itself restart the atlas; the earlier number would make
        // this layout look stale on the next build.
        cached.generation = atlas.generation();
    }
    // Faces share a single glyph atlas, so no texture is named here and neighbouring labels join
    // one batch even when their fonts differ.
    Begin(out, UiDrawBatch::Kind::Glyphs, nullptr);
    float alpha = l.finalAlpha();
    auto tint = [&](const Color& g) {
        Color c = l.color;
        if (l.applyGradient) c = Color(c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a);
        // Replaces the alpha worked out above, so that finalAlpha is the one source of the label's
        // opacity and the gradient's alpha scales it.
        c.a = (l.applyGradient ? g.a : 1.0f) * alpha;
        return ToBytes(c);
    };
    Color32 top = tint(l.gradientTop), bottom = tint(l.gradientBottom);
    // Written out here because Quad takes a single colour. The gradient runs over each glyph's own
    // rectangle, so a low letter goes through the full range just as a tall one does.
    for (const TextQuad& q : cached.layout.quads) {
        auto base = std::uint32_t(out.vertices.size());
        out.vertices.push_back(Vert(m, q.x0, q.y0, q.u0, q.v0, bottom));
        out.vertices.push_back(Vert(m, q.x0, q.y1, q.u0, q.v1, top));
        out.vertices.push_back(Vert(m, q.x1, q.y1, q.u1, q.v1, top));
        out.vertices.push_back(Vert(m, q.x1, q.y0, q.u1, q.v0, bottom));
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + i);
        out.batches.back().indexCount += 6;
        out.glyphs++;
    }
}

}  // namespace engine

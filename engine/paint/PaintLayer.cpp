/*
 * Paints decals into a texture laid over a mesh, and offers a few whole-picture fills and copies.
 * Project moves the mesh into the box's own space, keeps the triangles that face the frame,
 * records their nearest depths in a coarse grid, and then walks the same triangles in texture
 * space, turning each texel back into a point in the box to find its decal colour. The depth grid
 * must be complete before the first texel is painted, or surfaces hidden behind others would take
 * paint.
 */
#include "engine/paint/PaintLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {

namespace {

// Bilinear between texel centres, clamped at the edges (a decal must not wrap round onto itself).
Color SampleClamped(const Texture2D& t, float u, float v) {
    const int w = t.width(), h = t.height();
    // Texel centres lie at half steps. With w = 4, u = 0.5 gives x = 1.5, an even mix of texels 1
    // and 2; u = 0 gives -0.5, whose neighbours -1 and 0 both clamp to texel 0.
    float x = std::clamp(u, 0.0f, 1.0f) * float(w) - 0.5f, y = std::clamp(v, 0.0f, 1.0f) * float(h) - 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int px, int py) {
        const auto& p = t.GetPixels32()[std::size_t(std::clamp(py, 0, h - 1)) * std::size_t(w) +
                                        std::size_t(std::clamp(px, 0, w - 1))];
        return Color(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f);
    };
    Color a = Color::Lerp(at(x0, y0), at(x0 + 1, y0), fx), b = Color::Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return Color::Lerp(a, b, fy);
}

Color Blend(const Color& dst, const Color& src, DecalBlend mode, float strength) {
    if (mode == DecalBlend::Alpha) {
        // Moves all four channels towards the source, alpha included: at strength 1, source alpha
        // 0.5 over alpha 1 leaves 0.75.
        float a = std::clamp(src.a * strength, 0.0f, 1.0f);
        return Color(dst.r + (src.r - dst.r) * a, dst.g + (src.g - dst.g) * a, dst.b + (src.b - dst.b) * a,
                     dst.a + (src.a - dst.a) * a);
    }
    // Composites the source over the layer with doubled coverage: at strength 1, a source alpha of
    // 0.25 covers half, which over alpha 0.5 keeps 0.25 and gives 0.75. Dividing by that sum
    // weights both colours by their share, so a sum of 0 has to return early.
    float a = std::clamp(src.a * 2 * strength, 0.0f, 1.0f);
    float keep = dst.a * (1 - a), out = a + keep;
    if (out <= 0) return dst;
    return Color((src.r * a + dst.r * keep) / out, (src.g * a + dst.g * keep) / out, (src.b * a + dst.b * keep) / out,
                 out);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Weights of p on the triangle a, b, c (2D); false for a degenerate triangle.
bool Barycentric(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c, Vector3& w) {
    // d is twice the signed area, so dividing by it makes the weights independent of winding; a
    // negative weight means p is outside. For a (0,0), b (4,0), c (0,4) and p (1,1), d is 16 and
    // the weights are 0.5, 0.25 and 0.25. d does not depend on p, so a failure holds for the whole
    // triangle.
    float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (std::fabs(d) < 1e-12f) return false;
    w.x = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
    w.y = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
    w.z = 1 - w.x - w.y;
    return true;
}

// The nearest surface of the mesh across the box, on a coarse grid: what lies further than this at a
// point is hidden from the frame.
class DepthMap {
public:
    static constexpr int kSize = 192;
    DepthMap(const DecalBox& box) : hx_(std::fabs(box.halfSize.x)), hy_(std::fabs(box.halfSize.y)) {
        // Infinity marks a cell that no triangle covers, and Sees hides nothing there.
        depth_.assign(std::size_t(kSize) * kSize, std::numeric_limits<float>::infinity());
        near_ = box.nearZ;
        far_ = box.farZ;
    }
    // Held a little beyond the grid, so far corners stay within what an int holds.
    Vector2 Cell(const Vector3& p) const {
        auto held = [](float v) { return std::clamp(v, -2.0f * kSize, 3.0f * kSize); };
        // Maps -hx..hx to 0..192, so the box centre falls on 96. Project has already refused half
        // sizes near 0.
        return {held((p.x / hx_ * 0.5f + 0.5f) * kSize), held((p.y / hy_ * 0.5f + 0.5f) * kSize)};
    }
    void Add(const Vector3& a, const Vector3& b, const Vector3& c) {
        Vector2 pa = Cell(a), pb = Cell(b), pc = Cell(c);
        int x0 = std::max(0, int(std::floor(std::min({pa.x, pb.x, pc.x})))),
            x1 = std::min(kSize - 1, int(std::ceil(std::max({pa.x, pb.x, pc.x})))),
            y0 = std::max(0, int(std::floor(std::min({pa.y, pb.y, pc.y})))),
            y1 = std::min(kSize - 1, int(std::ceil(std::max({pa.y, pb.y, pc.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vector3 w;
                if (!Barycentric({float(x) + 0.5f, float(y) + 0.5f}, pa, pb, pc, w)) return;
                if (w.x < -0.02f || w.y < -0.02f || w.z < -0.02f) continue;
                float z = a.z * w.x + b.z * w.y + c.z * w.z;
                // Surfaces outside the near and far planes are not recorded, so something in front
                // of the box hides nothing.
                if (z < near_ || z > far_) continue;
                float& d = depth_[std::size_t(y) * kSize + std::size_t(x)];
                d = std::min(d, z);
            }
    }
    bool Sees(const Vector3& p) const {
        Vector2 q = Cell(p);
        int x = std::clamp(int(q.x), 0, kSize - 1), y = std::clamp(int(q.y), 0, kSize - 1);
        float d = depth_[std::size_t(y) * kSize + std::size_t(x)];
        // A cell spans a slope: allow what its width can hide, plus a few centimetres.
        float slack = 0.03f + 4 * 2 * std::max(hx_, hy_) / kSize;
        // The slack is 0.03 plus four cell widths: half sizes of 0.48 give 0.03 + 0.02 = 0.05.
        return !(p.z > d + slack);
    }

private:
    float hx_, hy_, near_, far_;
    std::vector<float> depth_;
};

}  // namespace

// Sizes below 1 become 1, so the divisions by width_ and height_ in Clear and CopyFrom cannot hit
// 0.
PaintLayer::PaintLayer(int width, int height) : RenderTexture(std::max(1, width), std::max(1, height)) {
    name = "PaintLayer";
    wrapMode = TextureWrapMode::Clamp;
    Create();
}

void PaintLayer::Clear(const Texture2D* base, const Color& color) {
    auto& px = Writable();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Color c = color;
            if (base) {
                // Takes the nearest sample: on a layer 8 wide with a base 4 wide, x = 5 reads
                // column 20 / 8 = 2.
                Color b = base->GetPixel(x * base->width() / width_, y * base->height() / height_);
                c = Color(b.r * color.r, b.g * color.g, b.b * color.b, b.a * color.a);
            }
            px[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c;
        }
    ++version_;
    ++changes_;
}

std::shared_ptr<Texture2D> PaintLayer::ToTexture2D() const {
    auto t = std::make_shared<Texture2D>(width_, height_);
    std::vector<Color32> out(pixels().size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = Color32(pixels()[i]);
    t->SetPixels32(out);
    return t;
}

void PaintLayer::CopyFrom(const Texture2D& picture) {
    auto& px = Writable();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            px[std::size_t(y) * std::size_t(width_) + std::size_t(x)] =
                picture.GetPixel(x * picture.width() / width_, y * picture.height() / height_);
    ++version_;
}

StampResult PaintLayer::Project(const Mesh& mesh, const Matrix4x4& meshToWorld, const DecalBox& box,
                                const DecalStamp& stamp) {
    StampResult r;
    const float hx = box.halfSize.x, hy = box.halfSize.y;
    // Written with negations so that NaN sizes are refused as well. A negative half size is
    // allowed and mirrors the decal, which is why the bounds use ax and ay.
    if (!(std::fabs(hx) >= 1e-5f) || !(std::fabs(hy) >= 1e-5f) || !(box.farZ > box.nearZ) || !Finite(box.position))
        return r;
    const auto& verts = mesh.vertices();
    const auto& uvs = mesh.uv();
    const auto& normals = mesh.normals();
    if (uvs.size() != verts.size()) return r;

    // The box matrix has unit scale, so box space keeps world lengths and can be compared directly
    // with halfSize, nearZ and farZ.
    const Matrix4x4 toBox = Matrix4x4::TRS(box.position, box.rotation, Vector3::one()).inverse() * meshToWorld;
    // Normals that do not match the vertices in number are left out, and facing is then judged
    // from the triangle's winding.
    std::vector<Vector3> p(verts.size()), n(normals.size() == verts.size() ? verts.size() : 0);
    for (std::size_t i = 0; i < verts.size(); ++i) p[i] = toBox.MultiplyPoint3x4(verts[i]);
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = toBox.MultiplyVector(normals[i]).normalized();

    // The triangles that face the frame and meet the box.
    const float ax = std::fabs(hx), ay = std::fabs(hy);
    std::vector<int> facing;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& tris = mesh.GetTriangles(s);
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            const Vector3 &a = p[std::size_t(tris[t])], &b = p[std::size_t(tris[t + 1])], &c = p[std::size_t(tris[t + 2])];
            if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
            if (std::max({a.x, b.x, c.x}) < -ax || std::min({a.x, b.x, c.x}) > ax || std::max({a.y, b.y, c.y}) < -ay ||
                std::min({a.y, b.y, c.y}) > ay || std::max({a.z, b.z, c.z}) < box.nearZ ||
                std::min({a.z, b.z, c.z}) > box.farZ)
                continue;
            // The sum is not of unit length, so the threshold below is scaled by its magnitude.
            // With a zero normal both sides are 0 and the triangle is skipped.
            Vector3 normal = n.empty() ? Vector3::Cross(b - a, c - a)
                                       : n[std::size_t(tris[t])] + n[std::size_t(tris[t + 1])] + n[std::size_t(tris[t + 2])];
            // Facing the frame: the surface looks back along the forward axis.
            if (normal.z >= -1e-4f * normal.magnitude()) continue;
            for (int k = 0; k < 3; ++k) facing.push_back(tris[t + std::size_t(k)]);
        }
    }
    if (facing.empty()) return r;
    DepthMap depth(box);
    for (std::size_t t = 0; t < facing.size(); t += 3)
        depth.Add(p[std::size_t(facing[t])], p[std::size_t(facing[t + 1])], p[std::size_t(facing[t + 2])]);

    auto& px = Writable();
    // A texel is written once per stamp, however many triangles reach it.
    std::vector<std::uint8_t> done(px.size(), 0);
    const float W = float(width_), H = float(height_);
    for (std::size_t t = 0; t < facing.size(); t += 3) {
        const std::size_t i0 = std::size_t(facing[t]), i1 = std::size_t(facing[t + 1]), i2 = std::size_t(facing[t + 2]);
        // Texture coordinates outside 0..1 are held at the layer's edges (the layer does not repeat).
        auto texel = [W, H](const Vector2& uv) {
            return Vector2{std::clamp(uv.x, -1.0f, 2.0f) * W, std::clamp(uv.y, -1.0f, 2.0f) * H};
        };
        const Vector2 ua = texel(uvs[i0]), ub = texel(uvs[i1]), uc = texel(uvs[i2]);
        // clamp lets NaN through, and a single NaN makes the whole sum NaN, so one test covers all
        // six values.
        if (!std::isfinite(ua.x + ua.y + ub.x + ub.y + uc.x + uc.y)) continue;
        // Reach a texel past the triangle's edges, so a chart's rim is covered where sampling reads it.
        const float extent = std::max({std::fabs(ub.x - ua.x), std::fabs(uc.x - ua.x), std::fabs(ub.y - ua.y),
                                       std::fabs(uc.y - ua.y), 1.0f});
        // A weight changes by about 1 over extent texels, so 1 / extent is roughly one texel: 50
        // texels give 0.02. The cap of 0.25 restrains tiny triangles.
        const float tol = std::min(0.25f, 1.0f / extent);
        int x0 = std::max(0, int(std::floor(std::min({ua.x, ub.x, uc.x}) - 1))),
            x1 = std::min(width_ - 1, int(std::ceil(std::max({ua.x, ub.x, uc.x}) + 1))),
            y0 = std::max(0, int(std::floor(std::min({ua.y, ub.y, uc.y}) - 1))),
            y1 = std::min(height_ - 1, int(std::ceil(std::max({ua.y, ub.y, uc.y}) + 1)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const std::size_t at = std::size_t(y) * std::size_t(width_) + std::size_t(x);
                if (done[at]) continue;
                Vector3 w;
                // A triangle without area in texture space fails at every texel and paints
                // nothing.
                if (!Barycentric({float(x) + 0.5f, float(y) + 0.5f}, ua, ub, uc, w)) break;
                if (w.x < -tol || w.y < -tol || w.z < -tol) continue;
                const Vector3 q = p[i0] * w.x + p[i1] * w.y + p[i2] * w.z;
                if (std::fabs(q.x) > ax || std::fabs(q.y) > ay || q.z < box.nearZ || q.z > box.farZ) continue;
                if (!depth.Sees(q)) continue;
                // Signed half sizes are used here: with q.x = 1, hx = 2 gives 0.75 and hx = -2
                // gives 0.25, the mirrored column.
                float s = q.x / hx * 0.5f + 0.5f, v = q.y / hy * 0.5f + 0.5f;
                if (stamp.flipX) s = 1 - s;
                Color c = stamp.decal ? SampleClamped(*stamp.decal, s, v) : Color::white();
                c = Color(c.r * stamp.tint.r, c.g * stamp.tint.g, c.b * stamp.tint.b, c.a * stamp.tint.a);
                // Marked only after the tests above have passed, so a texel one triangle cannot
                // paint stays open to the next. Without the mark, overlapping rims would be
                // blended twice.
                done[at] = 1;
                px[at] = Blend(px[at], c, stamp.blend, stamp.strength);
                // x0 > x1 stands for a rectangle not begun yet, so a new StampResult has to start
                // that way. Both ends are inclusive.
                if (r.x0 > r.x1) {
                    r.x0 = r.x1 = x;
                    r.y0 = r.y1 = y;
                } else {
                    r.x0 = std::min(r.x0, x);
                    r.x1 = std::max(r.x1, x);
                    r.y0 = std::min(r.y0, y);
                    r.y1 = std::max(r.y1, y);
                }
                ++r.texels;
            }
    }
    // A stamp that reaches no texel does not advance the counters.
    if (r.texels > 0) {
        ++version_;
        ++changes_;
    }
    return r;
}

std::shared_ptr<Texture2D> MirrorPicture(const Texture2D& source) {
    auto out = std::make_shared<Texture2D>(source.width(), source.height());
    out->name = source.name;
    out->wrapMode = TextureWrapMode::Clamp;
    out->filterMode = source.filterMode;
    const int w = source.width(), h = source.height();
    std::vector<Color32> px(std::size_t(w) * std::size_t(h));
    const auto& in = source.GetPixels32();
    // Each row is reversed: with w = 4, column 0 goes to 3 and column 1 to 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[std::size_t(y) * std::size_t(w) + std::size_t(w - 1 - x)] = in[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    out->SetPixels32(px);
    return out;
}

}  // namespace engine

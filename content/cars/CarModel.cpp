#include "content/cars/CarModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "content/cars/CarMeshes.h"
#include "engine/core/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace content {

namespace {

using namespace engine;
using S = BodyShape;

// --- the texture atlas of the painted shell ---

// A mesh builder whose vertices fall into charts: each chart's texture coordinates are given in metres
// on its own flat unfolding, and Pack() lays the charts side by side in 0..1 without overlaps.
class ChartedBuilder : public MeshBuilder {
public:
    void Chart() { starts_.push_back(int(vertices().size())); }

    void Pack() {
        struct Rect {
            int first, last;
            Vector2 lo, hi;
            Vector2 at;
        };
        std::vector<Rect> rects;
        starts_.push_back(int(vertices().size()));
        for (std::size_t i = 0; i + 1 < starts_.size(); ++i) {
            if (starts_[i] == starts_[i + 1]) continue;
            Rect r{starts_[i], starts_[i + 1], {1e9f, 1e9f}, {-1e9f, -1e9f}, {}};
            for (int v = r.first; v < r.last; ++v) {
                r.lo = Vector2::Min(r.lo, uvs()[std::size_t(v)]);
                r.hi = Vector2::Max(r.hi, uvs()[std::size_t(v)]);
            }
            rects.push_back(r);
        }
        starts_.pop_back();
        // Shelves, tallest charts first, a gap around each so that sampling never bleeds across.
        const float gap = 0.05f;
        float area = 0, widest = 0;
        for (const Rect& r : rects) {
            area += (r.hi.x - r.lo.x + gap) * (r.hi.y - r.lo.y + gap);
            widest = std::max(widest, r.hi.x - r.lo.x + gap);
        }
        const float shelf = std::max(widest, std::sqrt(area) * 1.1f);
        std::vector<Rect*> order;
        for (Rect& r : rects) order.push_back(&r);
        std::stable_sort(order.begin(), order.end(),
                         [](const Rect* a, const Rect* b) { return a->hi.y - a->lo.y > b->hi.y - b->lo.y; });
        float x = gap, y = gap, rowHeight = 0, width = 0;
        for (Rect* r : order) {
            const Vector2 size = r->hi - r->lo;
            if (x + size.x + gap > shelf && x > gap) {
                x = gap;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            r->at = {x, y};
            x += size.x + gap;
            rowHeight = std::max(rowHeight, size.y);
            width = std::max(width, x);
        }
        const float scale = 1.0f / std::max(width, y + rowHeight + gap);
        for (const Rect& r : rects)
            for (int v = r.first; v < r.last; ++v) {
                Vector2& uv = uvs()[std::size_t(v)];
                uv = (uv - r.lo + r.at) * scale;
            }
    }

private:
    std::vector<int> starts_;
};

// --- plane geometry ---

float Cross2(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) a += Cross2(p[i], p[(i + 1) % p.size()]);
    return a / 2;
}

// Triangles of a simple polygon, by clipping ears; indices into p.
std::vector<int> EarClip(const std::vector<Vector2>& p) {
    std::vector<int> idx(p.size()), out;
    for (std::size_t i = 0; i < p.size(); ++i) idx[i] = int(i);
    const float turn = SignedArea(p) > 0 ? 1.0f : -1.0f;
    auto inside = [](const Vector2& q, const Vector2& a, const Vector2& b, const Vector2& c) {
        float d1 = Cross2(b - a, q - a), d2 = Cross2(c - b, q - b), d3 = Cross2(a - c, q - c);
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        return !(neg && pos);
    };
    int guard = int(p.size() * p.size()) + 10;
    while (idx.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            const Vector2 &a = p[std::size_t(ia)], &b = p[std::size_t(ib)], &c = p[std::size_t(ic)];
            if (Cross2(b - a, c - b) * turn <= 1e-9f) continue;  // reflex or flat corner
            bool blocked = false;
            for (int j : idx)
                if (j != ia && j != ib && j != ic && inside(p[std::size_t(j)], a, b, c)) {
                    blocked = true;
                    break;
                }
            if (blocked) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + std::ptrdiff_t(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

// Where the lines a + s·da and b + t·db cross (a when they are parallel).
Vector2 Meet(const Vector2& a, const Vector2& da, const Vector2& b, const Vector2& db) {
    float d = Cross2(da, db);
    if (std::fabs(d) < 1e-9f) return a;
    return a + da * (Cross2(b - a, db) / d);
}

// --- the figures the parts share ---

struct Layout {
    float L, W, H, c;    // length, width, height, ground clearance
    float side;          // x of the flanks
    float chamfer;
    float belt, nose;    // heights of the beltline and the nose's top
    float front, rear;   // z of the front and rear panels
    float noseFoot;      // height of the nose's foot
    float noseRake;
    float wsBase, wsTop, roofEnd, rearBase;  // z of the windscreen's foot and top, the roof's end, the rear window's foot
    float roofY;
    float cabIn, roofIn;  // half widths of the cab at the beltline and at the roof
    float bumperDepth, bumperHeight, bumperY;
    float cargoFront = 0;
    std::array<CarModel::Arch, 2> arches;
};

float ZAt(const CarFigures& f, float share) { return f.length / 2 - share * f.length; }

Layout Lay(const CarFigures& f) {
    const S& s = f.shape;
    Layout l;
    l.L = f.length;
    l.W = f.width;
    l.H = f.height;
    l.c = f.groundClearance;
    l.side = f.width / 2 - (s.arches == S::Arches::Flared ? s.flare : 0);
    l.chamfer = std::min(s.chamfer, l.side * 0.2f);
    // The beltline is where the cabin's collider starts.
    l.belt = l.c + (f.height - f.groundClearance) * (1 - f.cabinHeight);
    l.nose = std::max(l.belt - s.bonnetDrop, l.c + 0.3f);
    l.noseFoot = l.c + 0.05f;
    l.noseRake = s.noseRake;
    switch (s.bumper) {
        case S::Bumper::Bar: l.bumperDepth = 0.14f, l.bumperHeight = 0.15f; break;
        case S::Bumper::Chrome: l.bumperDepth = 0.1f, l.bumperHeight = 0.12f; break;
        case S::Bumper::Moulded: l.bumperDepth = 0.16f, l.bumperHeight = 0.26f; break;
    }
    l.bumperY = l.c + 0.06f + l.bumperHeight / 2;
    for (int a = 0; a < 2; ++a) {
        CarModel::Arch& arch = l.arches[std::size_t(a)];
        arch.z = (a == 0 ? 1 : -1) * f.wheelbase / 2;
        arch.y = f.wheelRadius;
        // The arch stays under the beltline and reaches below the sill.
        arch.radius = std::min(f.wheelRadius * (1 + s.archGap), l.belt - 0.06f - arch.y);
        arch.radius = std::max(arch.radius, arch.y - l.c + 0.02f);
    }
    // The panels at the ends clear the arches.
    auto reach = [&](const CarModel::Arch& a) {
        return std::sqrt(std::max(a.radius * a.radius - (a.y - l.c) * (a.y - l.c), 0.0f)) + 0.06f + std::max(0.04f, 2 * l.chamfer);
    };
    l.front = std::max(l.L / 2 - l.bumperDepth * 0.6f, l.arches[0].z + reach(l.arches[0]));
    l.rear = std::min(-l.L / 2 + l.bumperDepth * 0.6f + (s.spare == S::Spare::Rear ? f.wheelWidth + 0.04f : 0),
                      l.arches[1].z - reach(l.arches[1]));
    l.wsBase = std::min(ZAt(f, s.windscreenBase), l.front - 0.1f);
    l.wsTop = std::min(ZAt(f, s.windscreenTop), l.wsBase);
    l.rearBase = std::max(ZAt(f, s.rearWindowBase), l.rear + std::max(0.03f, l.chamfer * 1.2f));
    l.roofEnd = std::clamp(ZAt(f, s.roofEnd), l.rearBase, l.wsTop - 0.3f);
    // The window frames stand a little proud of the roof's edge.
    l.roofY = l.H - 0.01f - (s.roofRails ? 0.05f : 0);
    l.cabIn = l.side - l.chamfer;
    l.roofIn = std::max(l.cabIn - s.tumblehome, l.cabIn * 0.6f);
    if (s.rear == S::Rear::Cargo)
        l.cargoFront = l.rearBase - (s.spare == S::Spare::Cab ? f.wheelWidth + 0.16f : 0.08f);
    return l;
}

// --- the painted shell ---

// The body's side as seen from the right, (z, y), walked from the nose's top down the front, along the
// sill through the arches, up the tail and back along the top. Each edge knows whether the cab sits on
// it (no skin there) and whether it is a wheel well or the underside (drawn dark).
struct Outline {
    std::vector<Vector2> points;
    std::vector<bool> underCab, dark;
};

Outline SideOutline(const Layout& l) {
    Outline o;
    auto add = [&](float z, float y, bool underCab = false, bool dark = false) {
        // A point on top of the last one only changes what the edge from there is.
        if (!o.points.empty() && (o.points.back() - Vector2{z, y}).magnitude() < 1e-3f) {
            o.underCab.back() = underCab;
            o.dark.back() = dark;
            return;
        }
        o.points.push_back({z, y});
        o.underCab.push_back(underCab);
        o.dark.push_back(dark);
    };
    add(l.front - l.noseRake, l.nose);
    add(l.front, l.noseFoot);
    add(l.front - 0.06f, l.c, false, true);
    for (const CarModel::Arch& a : l.arches) {
        const float phi = std::acos(std::clamp((l.c - a.y) / a.radius, -1.0f, 1.0f));
        const int steps = 10;
        for (int i = 0; i <= steps; ++i) {
            const float t = phi - 2 * phi * float(i) / float(steps);
            // The last point of the arch starts the underside behind it.
            add(a.z + a.radius * std::sin(t), a.y + a.radius * std::cos(t), false, true);
        }
    }
    add(l.rear + 0.06f, l.c);
    add(l.rear, l.noseFoot);
    // The tail's top corner is cut at least as wide as the chamfer, so the flank's inset stays flat.
    const float cut = std::max(0.03f, l.chamfer * 1.2f);
    add(l.rear, l.belt - cut);
    add(l.rear + cut, l.belt);
    add(l.rearBase, l.belt, true);
    add(l.wsBase, l.belt);
    // The bonnet rounds over towards the nose.
    add(l.wsBase + (l.front - l.noseRake - l.wsBase) * 0.7f, l.belt - (l.belt - l.nose) * 0.45f);
    return o;
}

// Lifts a flat (z, y) point onto the side at x.
Vector3 OnSide(const Vector2& p, float x) { return {x, p.y, p.x}; }

void Shell(ChartedBuilder& b, const Layout& l) {
    const Outline o = SideOutline(l);
    const std::size_t n = o.points.size();
    const float turn = SignedArea(o.points) > 0 ? 1.0f : -1.0f;
    // Outward normal of edge i in (z, y).
    auto normal = [&](std::size_t i) {
        Vector2 d = o.points[(i + 1) % n] - o.points[i];
        Vector2 nrm = Vector2{d.y, -d.x} * turn;
        float len = nrm.magnitude();
        return len > 0 ? nrm / len : Vector2{0, 1};
    };
    // The flanks are the outline drawn in by the chamfer.
    std::vector<Vector2> inset(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vector2 a = normal((i + n - 1) % n), c = normal(i);
        Vector2 m = a + c;
        float len = m.magnitude();
        m = len > 1e-4f ? m / len : c;
        float k = std::min(1.0f / std::max(Vector2::Dot(m, c), 0.3f), 2.0f);
        inset[i] = o.points[i] - m * (l.chamfer * k);
    }
    const std::vector<int> tris = EarClip(inset);
    for (float side : {-1.0f, 1.0f}) {
        b.Chart();
        std::vector<int> at(n);
        for (std::size_t i = 0; i < n; ++i)
            at[i] = b.Vertex(OnSide(inset[i], side * l.side), {side * inset[i].x, inset[i].y});
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
            b.Triangle(at[std::size_t(tris[t])], at[std::size_t(tris[t + 1])], at[std::size_t(tris[t + 2])],
                       {side, 0, 0});
    }
    // The skin round the outline, across the car, with the chamfers at its edges; unfolded as one
    // chart: across the car by the length along the outline.
    b.Chart();
    float along = 0;
    const float flat = l.side - l.chamfer;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Vector2 nrm = normal(i);
        const float next = along + (o.points[j] - o.points[i]).magnitude();
        b.Shade(o.dark[i] ? Color32{45, 45, 45, 255} : Color32{255, 255, 255, 255});
        if (!o.underCab[i])
            b.Face({OnSide(o.points[i], -flat), OnSide(o.points[i], flat), OnSide(o.points[j], flat),
                    OnSide(o.points[j], -flat)},
                   {{-flat, along}, {flat, along}, {flat, next}, {-flat, next}}, {0, nrm.y, nrm.x});
        for (float side : {-1.0f, 1.0f})
            b.Face({OnSide(o.points[i], side * flat), OnSide(inset[i], side * l.side), OnSide(inset[j], side * l.side),
                    OnSide(o.points[j], side * flat)},
                   {{side * flat, along}, {side * l.side, along}, {side * l.side, next}, {side * flat, next}},
                   Vector3{side, nrm.y, nrm.x});
        along = next;
    }
    b.Shade({255, 255, 255, 255});
}

// The cab: its four sides (glass, with painted frames a little proud of it) and its roof.
struct CabFace {
    std::array<Vector3, 4> corners;  // bottom left, bottom right, top right, top left, seen from outside
    Vector3 outward;
    // Frame widths: bottom, right, top, left; and the window dividers (share along the bottom).
    std::array<float, 4> border;
    std::vector<float> dividers;
};

std::vector<CabFace> CabFaces(const Layout& l, const BodyShape& s) {
    const float g = l.cabIn, t = l.roofIn, p = s.pillar;
    const float yb = l.belt, yr = l.roofY;
    std::vector<CabFace> faces;
    // Windscreen, seen from the front: left is +x.
    faces.push_back({{Vector3{g, yb, l.wsBase}, Vector3{-g, yb, l.wsBase}, Vector3{-t, yr, l.wsTop},
                      Vector3{t, yr, l.wsTop}},
                     Vector3::forward(),
                     {p * 0.7f, p, p * 0.8f, p},
                     {}});
    // The sides, seen from each side, front first.
    std::vector<float> dividers;
    for (int i = 1; i < s.sideWindows; ++i) dividers.push_back(float(i) / float(s.sideWindows));
    const float back = s.rear == S::Rear::Cargo ? p : p * 1.8f;
    faces.push_back({{Vector3{g, yb, l.rearBase}, Vector3{g, yb, l.wsBase}, Vector3{t, yr, l.wsTop},
                      Vector3{t, yr, l.roofEnd}},
                     {1, 0, 0},
                     {p * 0.5f, p * 0.6f, p * 0.6f, back},
                     dividers});
    faces.push_back({{Vector3{-g, yb, l.wsBase}, Vector3{-g, yb, l.rearBase}, Vector3{-t, yr, l.roofEnd},
                      Vector3{-t, yr, l.wsTop}},
                     {-1, 0, 0},
                     {p * 0.5f, back, p * 0.6f, p * 0.6f},
                     {}});
    for (float d : dividers) faces.back().dividers.push_back(1 - d);
    faces.push_back({{Vector3{-g, yb, l.rearBase}, Vector3{g, yb, l.rearBase}, Vector3{t, yr, l.roofEnd},
                      Vector3{-t, yr, l.roofEnd}},
                     Vector3::back(),
                     {p * 1.2f, p, p, p},
                     {}});
    for (CabFace& f : faces) {
        // The true normal of the face, turned to the given side.
        Vector3 n = Vector3::Cross(f.corners[1] - f.corners[0], f.corners[3] - f.corners[0]).normalized();
        if (Vector3::Dot(n, f.outward) < 0) n = n * -1.0f;
        f.outward = n;
    }
    return faces;
}

// A cab face's frame: the face less its window, in the face's own plane (its bottom edge along u).
void Frame(ChartedBuilder& b, const CabFace& f) {
    const Vector3 o = f.corners[0];
    const Vector3 e1 = (f.corners[1] - f.corners[0]).normalized();
    const Vector3 e2 = Vector3::Cross(f.outward, e1).normalized() * -1.0f;
    Vector3 up = e2;
    if (Vector3::Dot(up, f.corners[3] - f.corners[0]) < 0) up = up * -1.0f;
    auto flat = [&](const Vector3& p) { return Vector2{Vector3::Dot(p - o, e1), Vector3::Dot(p - o, up)}; };
    const Vector3 lift = f.outward * 0.006f;
    auto back = [&](const Vector2& q) { return o + e1 * q.x + up * q.y + lift; };
    std::array<Vector2, 4> outer{};
    for (int i = 0; i < 4; ++i) outer[std::size_t(i)] = flat(f.corners[std::size_t(i)]);
    // Each edge moved inwards by its border; the window's corners are where they meet.
    std::array<Vector2, 4> from{}, dir{};
    for (int i = 0; i < 4; ++i) {
        Vector2 a = outer[std::size_t(i)], c = outer[std::size_t((i + 1) % 4)];
        Vector2 d = (c - a) / std::max((c - a).magnitude(), 1e-6f);
        Vector2 inward{-d.y, d.x};  // the outline runs anticlockwise in the face's plane
        from[std::size_t(i)] = a + inward * f.border[std::size_t(i)];
        dir[std::size_t(i)] = d;
    }
    std::array<Vector2, 4> inner{};
    for (int i = 0; i < 4; ++i) {
        int prev = (i + 3) % 4;
        inner[std::size_t(i)] = Meet(from[std::size_t(prev)], dir[std::size_t(prev)], from[std::size_t(i)], dir[std::size_t(i)]);
    }
    b.Chart();
    auto quad = [&](const Vector2& a, const Vector2& c, const Vector2& d, const Vector2& e) {
        b.Face({back(a), back(c), back(d), back(e)}, {a, c, d, e}, f.outward);
    };
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        quad(outer[std::size_t(i)], outer[std::size_t(j)], inner[std::size_t(j)], inner[std::size_t(i)]);
    }
    // Pillars between the windows, upright, from the window's foot to its top.
    const float half = f.border[1] * 0.5f + 0.015f;
    for (float d : f.dividers) {
        const float u = inner[0].x + (inner[1].x - inner[0].x) * d;
        auto at = [&](int edge, float x) {
            const Vector2 a = inner[std::size_t(edge)], c = inner[std::size_t((edge + 1) % 4)];
            const float t = std::fabs(c.x - a.x) > 1e-6f ? (x - a.x) / (c.x - a.x) : 0;
            return a + (c - a) * std::clamp(t, 0.0f, 1.0f);
        };
        quad(at(0, u - half), at(0, u + half), at(2, u + half), at(2, u - half));
    }
}

// --- trim, bumpers, lamps ---

// The nose's face: from its foot at the front panel up and back to its top.
float NoseZ(const Layout& l, float y) {
    const float t = std::clamp((y - l.noseFoot) / std::max(l.nose - l.noseFoot, 0.01f), 0.0f, 1.0f);
    return l.front - l.noseRake * t;
}
float NosePitch(const Layout& l) {
    return -std::atan2(l.noseRake, std::max(l.nose - l.noseFoot, 0.01f)) * Mathf::Rad2Deg;
}
Vector3 NoseNormal(const Layout& l) {
    return Vector3{0, l.noseRake, std::max(l.nose - l.noseFoot, 0.01f)}.normalized();
}

struct LampSize {
    float half, halfHeight;
};

LampSize HeadLampSize(const Layout& l, const BodyShape& s) {
    const float room = (l.nose - l.bumperY - l.bumperHeight / 2) * 0.4f;
    if (s.lamps == S::Lamps::Round) {
        const float r = std::clamp(room, 0.06f, 0.1f);
        return {r, r};
    }
    return {0.13f, std::clamp(room * 0.8f, 0.05f, 0.09f)};
}

void Grille(MeshBuilder& b, const Layout& l, const BodyShape& s, float lampEdge) {
    const float top = l.nose - 0.05f;
    const float bottom = std::max(l.bumperY + l.bumperHeight / 2 + 0.03f, top - 0.4f);
    if (top - bottom < 0.05f || lampEdge < 0.1f) return;
    const Vector3 lift = NoseNormal(l) * 0.005f;
    auto panel = [&](float x0, float x1) {
        b.Face({Vector3{x0, bottom, NoseZ(l, bottom)} + lift, Vector3{x1, bottom, NoseZ(l, bottom)} + lift,
                Vector3{x1, top, NoseZ(l, top)} + lift, Vector3{x0, top, NoseZ(l, top)} + lift},
               NoseNormal(l));
    };
    if (s.grilleSlots == 0) {
        panel(-lampEdge, lampEdge);
        return;
    }
    // Upright slots with body-coloured bars between them.
    const int n = s.grilleSlots;
    const float pitch = 2 * lampEdge / float(n), slot = pitch * 0.62f;
    for (int i = 0; i < n; ++i) {
        const float x = -lampEdge + pitch * (float(i) + 0.5f);
        panel(x - slot / 2, x + slot / 2);
    }
}

void Flares(MeshBuilder& b, const Layout& l, const BodyShape& s) {
    const float band = 0.06f + s.flare;
    for (const CarModel::Arch& a : l.arches) {
        const float phi = std::acos(std::clamp((l.c + 0.02f - a.y) / a.radius, -1.0f, 1.0f));
        const int steps = 10;
        for (float side : {-1.0f, 1.0f}) {
            const float xIn = side * (l.side - 0.01f), xOut = side * (l.side + s.flare);
            for (int i = 0; i < steps; ++i) {
                const float t0 = phi - 2 * phi * float(i) / float(steps), t1 = phi - 2 * phi * float(i + 1) / float(steps);
                auto p = [&](float t, float r, float x) {
                    return Vector3{x, a.y + r * std::cos(t), a.z + r * std::sin(t)};
                };
                const float ro = a.radius + band;
                const Vector3 radial{0, std::cos((t0 + t1) / 2), std::sin((t0 + t1) / 2)};
                b.Face({p(t0, a.radius, xOut), p(t0, ro, xOut), p(t1, ro, xOut), p(t1, a.radius, xOut)}, {side, 0, 0});
                b.Face({p(t0, ro, xIn), p(t0, ro, xOut), p(t1, ro, xOut), p(t1, ro, xIn)}, radial);
                b.Face({p(t0, a.radius, xIn), p(t0, a.radius, xOut), p(t1, a.radius, xOut), p(t1, a.radius, xIn)},
                       radial * -1.0f);
            }
        }
    }
}

void Mirrors(MeshBuilder& b, const Layout& l) {
    const float z = l.wsBase - 0.12f, y = l.belt + 0.1f;
    for (float side : {-1.0f, 1.0f}) {
        b.Box({side * (l.side + 0.03f), y - 0.03f, z}, {0.05f, 0.015f, 0.03f});
        b.Box({side * (l.side + 0.11f), y, z}, {0.05f, 0.075f, 0.035f});
    }
}

// The cab's inside below the windows, dark, so that the glass does not show through the car.
void Tub(MeshBuilder& b, const Layout& l) {
    const float x = l.cabIn - 0.02f, z0 = l.rearBase + 0.03f, z1 = l.wsBase - 0.03f;
    const float floor = std::max(l.c + 0.12f, l.belt - 0.6f), top = l.belt - 0.01f;
    b.Face({Vector3{-x, floor, z0}, Vector3{-x, floor, z1}, Vector3{x, floor, z1}, Vector3{x, floor, z0}}, Vector3::up());
    for (float side : {-1.0f, 1.0f})
        b.Face({Vector3{side * x, floor, z0}, Vector3{side * x, top, z0}, Vector3{side * x, top, z1}, Vector3{side * x, floor, z1}},
               {-side, 0, 0});
    for (float end : {-1.0f, 1.0f}) {
        const float z = end > 0 ? z1 : z0;
        b.Face({Vector3{-x, floor, z}, Vector3{-x, top, z}, Vector3{x, top, z}, Vector3{x, floor, z}}, {0, 0, -end});
    }
}

void RoofRails(MeshBuilder& b, const Layout& l) {
    const float z0 = l.roofEnd + 0.12f, z1 = l.wsTop - 0.25f;
    if (z1 <= z0) return;
    for (float side : {-1.0f, 1.0f})
        b.Box({side * (l.roofIn - 0.08f), l.roofY + 0.025f, (z0 + z1) / 2}, {0.02f, 0.025f, (z1 - z0) / 2});
}

void Bumpers(MeshBuilder& b, const Layout& l, const BodyShape& s) {
    const float half = s.bumper == S::Bumper::Bar ? l.W * 0.46f : l.W * 0.485f;
    const float d = l.bumperDepth, h = l.bumperHeight / 2;
    b.Box({0, l.bumperY, l.L / 2 - d / 2}, {half, h, d / 2});
    // The rear one tucks under a spare wheel hung on the tailgate.
    b.Box({0, l.bumperY, l.rear - d * 0.1f}, {half, h, d / 2});
    if (s.bumper == S::Bumper::Moulded)
        for (float end : {1.0f, -1.0f}) {
            // Wrapped round the corners.
            const float z = end > 0 ? l.L / 2 - d * 1.4f : l.rear - d * 0.1f - end * d * 0.9f;
            for (float side : {-1.0f, 1.0f}) b.Box({side * (half - 0.03f), l.bumperY, z}, {0.04f, h * 0.9f, d * 0.5f});
        }
    if (s.bumper == S::Bumper::Bar)
        // Towing eyes.
        for (float side : {-1.0f, 1.0f}) b.Box({side * half * 0.6f, l.bumperY - h * 0.4f, l.L / 2 - d * 0.4f},
                                               {0.03f, 0.03f, d * 0.35f});
}

MeshPtr LampMesh(const LampSize& size, bool round, const std::string& name) {
    MeshBuilder b;
    const float depth = 0.04f;
    if (round) {
        b.Cylinder({0, 0, -depth}, Vector3::forward(), size.half, depth + 0.01f, 14);
    } else {
        b.Box({0, 0, -depth / 2 + 0.005f}, {size.half, size.halfHeight, depth / 2});
    }
    return b.Build(name);
}

// The canvas: a soft top over the cab's frames, or the cargo cover behind a truck's cab.
void Cover(MeshBuilder& b, const Layout& l, const BodyShape& s) {
    if (s.rear == S::Rear::Cargo) {
        const float x = l.side - 0.03f, top = l.H * s.cargoHeight, eaves = top - 0.15f;
        const float z0 = l.rear + 0.02f, z1 = l.cargoFront;
        const float y0 = l.belt;
        for (float side : {-1.0f, 1.0f})
            b.Face({Vector3{side * x, y0, z0}, Vector3{side * x, eaves, z0}, Vector3{side * x, eaves, z1},
                    Vector3{side * x, y0, z1}},
                   {side, 0, 0});
        for (float end : {1.0f, -1.0f}) {
            const float z = end > 0 ? z1 : z0;
            b.Face({Vector3{-x, y0, z}, Vector3{x, y0, z}, Vector3{x, eaves, z}, Vector3{0, top, z}, Vector3{-x, eaves, z}},
                   {}, {0, 0, end});
        }
        for (float side : {-1.0f, 1.0f})
            b.Face({Vector3{side * x, eaves, z0}, Vector3{0, top, z0}, Vector3{0, top, z1}, Vector3{side * x, eaves, z1}},
                   {side * 0.15f / x, 1, 0});
        // Hoops showing through the canvas.
        const int hoops = std::max(2, int((z1 - z0) / 0.9f));
        for (int i = 1; i < hoops; ++i) {
            const float z = z0 + (z1 - z0) * float(i) / float(hoops);
            for (float side : {-1.0f, 1.0f})
                b.Face({Vector3{side * (x + 0.01f), y0 + 0.1f, z - 0.03f}, Vector3{side * (x + 0.01f), eaves, z - 0.03f},
                        Vector3{side * (x + 0.01f), eaves, z + 0.03f}, Vector3{side * (x + 0.01f), y0 + 0.1f, z + 0.03f}},
                       {side, 0, 0});
        }
        return;
    }
    // A soft top: the roof a little above the frames, with a sag line along the middle.
    const float t = l.roofIn + 0.01f, y = l.roofY + 0.01f;
    const float z0 = l.roofEnd - 0.02f, z1 = l.wsTop + 0.02f;
    for (float side : {-1.0f, 1.0f})
        b.Face({Vector3{side * t, y, z0}, Vector3{0, y - 0.015f, z0}, Vector3{0, y - 0.015f, z1}, Vector3{side * t, y, z1}},
               Vector3::up());
}

// Moves every vertex of a mesh made in the car's space into the space of an object at `origin`.
MeshPtr Shifted(MeshBuilder& b, const Vector3& origin, const std::string& name) {
    for (Vector3& v : b.vertices()) v = v - origin;
    return b.Build(name);
}

}  // namespace

CarModel BuildCarModel(const CarFigures& f) {
    const BodyShape& s = f.shape;
    const Layout l = Lay(f);
    CarModel m;
    m.arches = l.arches;
    m.side = l.side;
    m.beltline = l.belt;
    const Vector3 bodyAt{0, f.groundClearance, 0};
    const Vector3 cabinAt{0, l.belt, f.length * f.cabinOffset};

    // The painted shell.
    ChartedBuilder shell;
    Shell(shell, l);
    const std::vector<CabFace> faces = CabFaces(l, s);
    for (const CabFace& face : faces) Frame(shell, face);
    if (s.roof == S::Roof::Metal) {
        shell.Chart();
        const float t = l.roofIn, y = l.roofY;
        shell.Face({Vector3{-t, y, l.roofEnd}, Vector3{-t, y, l.wsTop}, Vector3{t, y, l.wsTop}, Vector3{t, y, l.roofEnd}},
                   {{-t, l.roofEnd}, {-t, l.wsTop}, {t, l.wsTop}, {t, l.roofEnd}}, Vector3::up());
    }
    shell.Pack();
    m.body = Shifted(shell, bodyAt, "Body");

    // The glass, about the cabin's object.
    MeshBuilder glass;
    for (const CabFace& face : faces)
        glass.Face({face.corners[0], face.corners[1], face.corners[2], face.corners[3]}, face.outward);
    m.glass = Shifted(glass, cabinAt, "Glass");

    // Black trim.
    MeshBuilder trim;
    const LampSize head = HeadLampSize(l, s);
    const float lampX = l.side - 0.1f - head.half;
    Grille(trim, l, s, lampX - head.half - 0.05f);
    if (s.arches == S::Arches::Flared) Flares(trim, l, s);
    Mirrors(trim, l);
    Tub(trim, l);
    if (s.roofRails) RoofRails(trim, l);
    m.trim = Shifted(trim, bodyAt, "Trim");

    MeshBuilder bumpers;
    Bumpers(bumpers, l, s);
    m.bumpers = Shifted(bumpers, bodyAt, "Bumpers");

    if (s.roof == S::Roof::Canvas || s.rear == S::Rear::Cargo) {
        MeshBuilder cover;
        Cover(cover, l, s);
        m.cover = Shifted(cover, bodyAt, "Cover");
    }

    // Lamps: head lamps at the ends of the grille, tail lamps at the tail's corners.
    m.headLamp = LampMesh(head, s.lamps == S::Lamps::Round, "HeadLamp");
    const LampSize tail{0.06f, std::min(0.11f, (l.belt - l.bumperY) * 0.25f)};
    m.tailLamp = LampMesh(tail, false, "TailLamp");
    const float headY = l.nose - 0.05f - head.halfHeight;
    const float tailY = l.belt - 0.1f - tail.halfHeight;
    const float tailX = l.side - 0.06f - tail.half;
    m.lamps = {{"HeadLight_L", {-lampX, headY, NoseZ(l, headY)}, NosePitch(l), true},
               {"HeadLight_R", {lampX, headY, NoseZ(l, headY)}, NosePitch(l), true},
               {"TailLight_L", {-tailX, tailY, l.rear}, 0, false},
               {"TailLight_R", {tailX, tailY, l.rear}, 0, false}};

    if (s.spare == S::Spare::Rear) {
        m.spare = true;
        const float y = std::clamp((l.c + l.belt) / 2 + 0.1f, l.bumperY + l.bumperHeight / 2 + f.wheelRadius + 0.02f,
                                   f.height - f.wheelRadius - 0.1f);
        m.spareAt = {s.spareSide * l.side, y, l.rear - 0.02f - f.wheelWidth / 2};
        m.spareYaw = 90;
    } else if (s.spare == S::Spare::Cab) {
        m.spare = true;
        m.spareAt = {0, std::min(l.belt + f.wheelRadius + 0.05f, f.height - f.wheelRadius),
                     l.rearBase - 0.05f - f.wheelWidth / 2};
        m.spareYaw = 90;
    }
    return m;
}

namespace {

MaterialPtr Made(const std::string& name, const Color& c, float metallic, float gloss,
                 MaterialKind kind = MaterialKind::Opaque) {
    auto m = std::make_shared<Material>("Standard", kind);
    m->name = name;
    m->SetColor(c);
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Glossiness", gloss);
    return m;
}

struct Look {
    CarModel model;
    MaterialPtr paint, glass, trim, bumpers, canvas, headLens, tailLens;
};

const Look& LookOf(const CarFigures& f) {
    static std::map<std::string, Look> looks;
    if (auto it = looks.find(f.name); it != looks.end()) return it->second;
    Look k;
    k.model = BuildCarModel(f);
    // The paint: white base, the body colour in "_1DecalColor" (what the paint page sets), a decal layer
    // ("_2Decal") once something is painted, dirt and mud written by the game.
    k.paint = Made(f.name + "_Body", Color::white(), 0.3f, 0.6f);
    k.paint->SetColor("_1DecalColor", f.bodyColor);
    k.paint->SetColor("_DirtColor", Color(0.36f, 0.28f, 0.19f, 1));
    k.paint->SetFloat("_DirtIntensity", 0);
    k.paint->SetFloat("_MudIntensity", 0);
    k.glass = Made(f.name + "_Glass", Color(0.08f, 0.1f, 0.12f, 0.72f), 0.2f, 0.95f, MaterialKind::Transparent);
    k.trim = Made(f.name + "_Trim", Color(0.07f, 0.07f, 0.075f, 1), 0.1f, 0.3f);
    switch (f.shape.bumper) {
        case S::Bumper::Chrome: k.bumpers = Made(f.name + "_Bumpers", Color(0.78f, 0.78f, 0.8f, 1), 0.9f, 0.8f); break;
        case S::Bumper::Bar: k.bumpers = Made(f.name + "_Bumpers", Color(0.1f, 0.1f, 0.1f, 1), 0.5f, 0.35f); break;
        case S::Bumper::Moulded: k.bumpers = Made(f.name + "_Bumpers", Color(0.2f, 0.2f, 0.21f, 1), 0.05f, 0.3f); break;
    }
    k.canvas = Made(f.name + "_Canvas", f.shape.rear == S::Rear::Cargo ? Color(0.3f, 0.32f, 0.22f, 1)
                                                                       : Color(0.1f, 0.1f, 0.1f, 1),
                    0, 0.1f);
    k.headLens = Made(f.name + "_HeadLamp", Color(0.92f, 0.93f, 0.95f, 1), 0.6f, 0.95f);
    k.headLens->SetColor("_EmissionColor", Color(0.18f, 0.18f, 0.16f, 1));
    k.tailLens = Made(f.name + "_TailLamp", Color(0.7f, 0.05f, 0.03f, 1), 0.2f, 0.9f);
    k.tailLens->SetColor("_EmissionColor", Color(0.12f, 0.0f, 0.0f, 1));
    return looks.emplace(f.name, std::move(k)).first->second;
}

GameObject* Child(GameObject* parent, const std::string& name, const Vector3& at) {
    GameObject* g = GameObject::Create(name);
    g->transform()->SetParent(parent->transform(), false);
    g->transform()->SetLocalPosition(at);
    return g;
}

void Show(GameObject* g, const MeshPtr& mesh, const MaterialPtr& mat) {
    auto* filter = g->GetComponent<MeshFilter>();
    if (!filter) filter = g->AddComponent<MeshFilter>();
    filter->SetSharedMesh(mesh);
    auto* renderer = g->GetComponent<MeshRenderer>();
    if (!renderer) renderer = g->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(mat);
}

}  // namespace

void FitCarModel(GameObject* root, const CarFigures& f) {
    const Look& k = LookOf(f);
    const CarModel& m = k.model;
    Transform* bodyT = root->transform()->Find("Body");
    Transform* cabinT = root->transform()->Find("Cabin");
    if (!bodyT || !cabinT) return;
    GameObject* body = bodyT->gameObject();
    Show(body, m.body, k.paint);
    Show(Child(body, "Trim", Vector3::zero()), m.trim, k.trim);
    Show(Child(body, "Bumpers", Vector3::zero()), m.bumpers, k.bumpers);
    if (m.cover) Show(Child(body, "Cover", Vector3::zero()), m.cover, k.canvas);
    GameObject* cabin = cabinT->gameObject();
    Show(cabin, m.glass, k.glass);
    // The glass lets the sun through to the seats.
    cabin->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;

    GameObject* lights = Child(root, "Lights", Vector3::zero());
    for (const CarModel::Lamp& lamp : m.lamps) {
        GameObject* g = Child(lights, lamp.name, lamp.at);
        g->transform()->SetLocalEulerAngles({lamp.pitch, lamp.front ? 0.0f : 180.0f, 0});
        GameObject* lens = Child(g, "LightBody", Vector3::zero());
        Show(lens, lamp.front ? m.headLamp : m.tailLamp, lamp.front ? k.headLens : k.tailLens);
        lens->GetComponent<MeshRenderer>()->shadowCastingMode = ShadowCastingMode::Off;
        Child(g, "FlarePoint", {0, 0, 0.03f});
    }

    if (m.spare) {
        GameObject* spare = Child(root, "SpareWheel", m.spareAt);
        spare->transform()->SetLocalEulerAngles({0, m.spareYaw, 0});
        // The ground parts put the car's own tyre and rim on it.
        Child(spare, "Tyre", Vector3::zero());
        Child(spare, "Rim", Vector3::zero());
    }
}

}  // namespace content

/*
 * Turns marker objects into a clean polygon and cuts it into triangles by clipping ears. Awake
 * makes sure there are corners to work with, Generate collects their world positions, and
 * Triangulate does the geometry on plain vectors. Triangulate first flattens and deduplicates the
 * outline, then rejects crossings and fixes the direction, because the ear test recognises a
 * convex corner only in a clockwise ring.
 */
#include "game/terrain/SurfaceMapArea.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"

using namespace engine;

namespace {

// Points closer than this on the ground are one corner.
constexpr float kSamePoint = 1e-4f;

// Negative when a -> b -> c turns clockwise seen from above.
double Turn(const Vector3& a, const Vector3& b, const Vector3& c) {
    // Twice the signed area of the triangle in x and z. For (0,0), (0,1), (1,0) it gives 0 * 0 - 1
    // * 1 = -1, a clockwise turn.
    return (double(b.x) - a.x) * (double(c.z) - a.z) - (double(b.z) - a.z) * (double(c.x) - a.x);
}

// Inside or on the clockwise triangle a, b, c.
bool InOrOn(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    // Holds only for clockwise triangles; a counter-clockwise one would reject its own interior.
    return Turn(a, b, p) <= 0 && Turn(b, c, p) <= 0 && Turn(c, a, p) <= 0;
}

// Whether segments ab and cd meet (touching counts).
bool Meet(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    auto side = [](double t) { return t > 0 ? 1 : t < 0 ? -1 : 0; };
    int d1 = side(Turn(a, b, c)), d2 = side(Turn(a, b, d)), d3 = side(Turn(c, d, a)),
        d4 = side(Turn(c, d, b));
    // A proper crossing: each segment has its ends strictly on opposite sides of the other.
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    auto within = [](const Vector3& p, const Vector3& q, const Vector3& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.z, q.z) <= r.z &&
               r.z <= std::max(p.z, q.z);
    };
    // A side of 0 puts the point on the other segment's endless line; the range check then tells
    // whether it lies on the segment itself.
    return (d1 == 0 && within(a, b, c)) || (d2 == 0 && within(a, b, d)) || (d3 == 0 && within(c, d, a)) ||
           (d4 == 0 && within(c, d, b));
}

bool CrossesItself(const std::vector<Vector3>& p) {
    const std::size_t n = p.size();
    // Adjacent edges share a corner and would always meet, so j starts two further on. A square
    // tests just edges 0 with 2 and 1 with 3, and a triangle tests none.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (Meet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    return false;
}

}  // namespace

void SurfaceMapArea::Awake() {
    Transform* m = transform()->Find("Markers");
    if (!m) {
        GameObject* g = GameObject::Create("Markers");
        g->transform()->SetParent(transform(), false);
        m = g->transform();
        m->SetLocalPosition({0, 0, 0});
    }
    m_markers = m;
    // Existing markers count: with one present, the new ones go at 120 and 240 degrees. The loop
    // ends because each new corner becomes a child of m.
    while (m->childCount() < 3) {
        std::size_t k = m->childCount();
        GameObject* corner = GameObject::Create("Marker " + std::to_string(k));
        corner->transform()->SetParent(m, false);
        corner->transform()->SetLocalPosition(Quaternion::Euler({0, 120.0f * float(k), 0}) *
                                              Vector3{0, 0, kNewCornerDistance});
    }
}

bool SurfaceMapArea::Generate(std::vector<Vector3>& vertices, std::vector<int>& triangles) const {
    vertices.clear();
    triangles.clear();
    Transform* m = markers();
    if (!m || m->childCount() < 3) return false;
    for (std::size_t i = 0; i < m->childCount(); ++i) vertices.push_back(m->GetChild(i)->position());
    if (!Triangulate(vertices, triangles)) {
        // Triangulate rewrites the outline even when it fails, so it is emptied here to leave both
        // outputs empty.
        vertices.clear();
        return false;
    }
    return true;
}

bool SurfaceMapArea::Triangulate(std::vector<Vector3>& outline, std::vector<int>& triangles) {
    triangles.clear();
    std::vector<Vector3> p;
    for (Vector3 v : outline) {
        v.y = 0;
        // The first of several coinciding points stays and the order is kept, so an outline closed
        // by repeating its first point loses the repeat.
        bool seen = std::any_of(p.begin(), p.end(), [&](const Vector3& q) {
            return std::abs(q.x - v.x) < kSamePoint && std::abs(q.z - v.z) < kSamePoint;
        });
        if (!seen) p.push_back(v);
    }
    outline = p;
    const int n = int(p.size());
    if (n < 3) return false;
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const Vector3 &a = p[i], &b = p[(i + 1) % n];
        // Summed over the ring this is twice the signed area, positive for a counter-clockwise
        // outline and 0 when the points all lie in one line.
        area += double(a.x) * b.z - double(b.x) * a.z;
    }
    if (area == 0 || CrossesItself(p)) return false;
    if (area > 0) {
        std::reverse(p.begin(), p.end());
        outline = p;
    }

    // The outline as a ring; each corner's ear is scored by the length of the cut it makes, shortest
    // first, so long strips come out as ladders rather than fans of slivers. A corner in line with its
    // neighbours goes first and gives no triangle.
    std::vector<int> prev(p.size()), next(p.size());
    for (int i = 0; i < n; ++i) prev[i] = (i + n - 1) % n, next[i] = (i + 1) % n;
    const double kNoEar = INFINITY, kInLine = -1;
    std::vector<double> score(p.size(), kNoEar);
    auto at = [&](int i) -> const Vector3& { return p[i]; };
    auto evaluate = [&](int i) {
        int a = prev[i], c = next[i];
        double turn = Turn(at(a), at(i), at(c));
        double s = kNoEar;
        if (turn == 0) {
            s = kInLine;
        } else if (turn < 0) {
            bool empty = true;
            // Walks the corners still in the ring from after c to before a. One that merely
            // touches the candidate triangle blocks it too.
            for (int j = next[c]; j != a && empty; j = next[j]) empty = !InOrOn(at(j), at(a), at(i), at(c));
            if (empty) s = double((at(a) - at(c)).sqrMagnitude());
        }
        score[i] = s;
    };
    std::vector<bool> alive(p.size(), true);
    for (int i = 0; i < n; ++i) evaluate(i);
    int left = n;
    auto best = [&] {
        int b = -1;
        // Scans in index order with a strict comparison, so the lowest index wins a tie and the
        // same outline gives the same cut.
        for (int i = 0; i < n; ++i)
            if (alive[i] && score[i] != kNoEar && (b < 0 || score[i] < score[b])) b = i;
        return b;
    };
    // Each pass removes one corner. In a unit square all four score 2, so corner 0 goes first as
    // 3, 0, 1 and the remaining ring gives 1, 2, 3.
    while (left > 3) {
        int i = best();
        if (i < 0) {
            // A cut elsewhere may have freed an ear the scores do not know of yet.
            for (int k = 0; k < n; ++k)
                if (alive[k]) evaluate(k);
            i = best();
            if (i < 0) {
                triangles.clear();
                return false;
            }
        }
        int a = prev[i], c = next[i];
        if (score[i] != kInLine) triangles.insert(triangles.end(), {a, i, c});
        next[a] = c;
        prev[c] = a;
        alive[i] = false;
        --left;
        // Only the two neighbours have a new angle. Other known ears stay ears, since removing a
        // corner can only take away something that blocked them.
        evaluate(a);
        evaluate(c);
    }
    int a = 0;
    while (!alive[a]) ++a;
    int b = next[a], c = next[b];
    // The last three corners may lie in one line, in which case they add no triangle.
    if (Turn(at(a), at(b), at(c)) < 0) triangles.insert(triangles.end(), {a, b, c});
    return !triangles.empty();
}

/*
 * Names the surface kinds and builds, searches, writes and reads the quadtree over a map's
 * triangles. The root owns the triangle list; nodes without children hold indices into it and
 * reach it through baseNode. Build divides the ground by Split, and Find walks down from the node
 * it is called on. On disk a leading byte is followed by the nodes, each parent before its
 * children, and the root's record also carries the triangles. Read relies on that order to attach
 * each node as it arrives. The Y bounds of a node are ranges of world z.
 */
#include "game/terrain/SurfaceMapNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

constexpr const char* kNamed[] = {"TARMAC", "RACETARMAC", "GRAVEL", "DIRT", "MUD", "SNOW", "SAND", "GRASS"};
// Values 8 to 99 belong to no kind.
constexpr int kCustomFirst = 100, kCustomLast = 119;
constexpr const char* kSlots[] = {"NW", "NE", "SW", "SE"};
// A root triangle in the file: six floats and the kind byte.
constexpr std::size_t kTriangleBytes = 6 * 4 + 1;

// A cursor over the file's bytes. A read that would run past the end returns false and leaves both
// the position and the output as they were, so the caller can report where the data stopped.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : b_(bytes) {}
    // Offset in the file of the next byte.
    std::size_t at() const { return p_; }
    std::size_t left() const { return b_.size() - p_; }
    bool Int(std::int32_t& v) {
        if (left() < 4) return false;
        // Putting the number together byte by byte, lowest first, gives the same result on any
        // host: 44, 1, 0, 0 reads as 300.
        std::uint32_t u = std::uint32_t(b_[p_]) | std::uint32_t(b_[p_ + 1]) << 8 |
                          std::uint32_t(b_[p_ + 2]) << 16 | std::uint32_t(b_[p_ + 3]) << 24;
        std::memcpy(&v, &u, 4);
        p_ += 4;
        return true;
    }
    bool Float(float& v) {
        std::int32_t i;
        if (!Int(i)) return false;
        // The four bytes are the float's bit pattern, so they are copied rather than converted.
        std::memcpy(&v, &i, 4);
        return true;
    }
    bool Byte(std::uint8_t& v) {
        if (left() < 1) return false;
        v = b_[p_++];
        return true;
    }
    // Does not check the end; Read calls it only once it knows there is more than one byte.
    void Skip() { ++p_; }

  private:
    std::span<const std::uint8_t> b_;
    std::size_t p_ = 0;
};

// The counterpart of Reader: the same byte order and the same float bit patterns, collected in a
// growing buffer.
class Writer {
  public:
    std::vector<std::uint8_t> bytes;
    void Int(std::int32_t v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int k = 0; k < 4; ++k) bytes.push_back(std::uint8_t(u >> (8 * k)));
    }
    void Float(float v) {
        std::int32_t i;
        std::memcpy(&i, &v, 4);
        Int(i);
    }
};

// The numbering 0 to 3 for NW, NE, SW, SE is shared by kSlots, the child ids in a record,
// WriteNode and the boxes in Split. Changing it in one place would attach children to the wrong
// quarter.
std::unique_ptr<SurfaceMapNode>* Slot(SurfaceMapNode& n, int q) {
    switch (q) {
        case 0:
            return &n.NW;
        case 1:
            return &n.NE;
        case 2:
            return &n.SW;
        default:
            return &n.SE;
    }
}

int* SlotId(SurfaceMapNode& n, int q) {
    switch (q) {
        case 0:
            return &n.NWid;
        case 1:
            return &n.NEid;
        case 2:
            return &n.SWid;
        default:
            return &n.SEid;
    }
}

// Keeps idCounter past the highest id in use. At INT_MAX it stays put, because adding one would
// overflow.
void RaiseIdCounter(int id) {
    if (SurfaceMapNode::idCounter <= id) SurfaceMapNode::idCounter = id == INT_MAX ? INT_MAX : id + 1;
}

// Whether the triangle touches the box (made a centimetre larger, so that rounding never drops a
// triangle a point of the box lies in; listing one more is harmless). Separating axes: the box's two
// and the triangle's three edge normals.
bool Overlaps(const SurfaceMapTriangle& t, double x0, double x1, double z0, double z1) {
    const double e = 0.01;
    x0 -= e, x1 += e, z0 -= e, z1 += e;
    const double px[3] = {t.a.x, t.b.x, t.c.x}, pz[3] = {t.a.z, t.b.z, t.c.z};
    if (std::max({px[0], px[1], px[2]}) < x0 || std::min({px[0], px[1], px[2]}) > x1 ||
        std::max({pz[0], pz[1], pz[2]}) < z0 || std::min({pz[0], pz[1], pz[2]}) > z1)
        return false;
    const double bx[4] = {x0, x1, x0, x1}, bz[4] = {z0, z0, z1, z1};
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        // The normal keeps the edge's length, which is harmless because both shapes are projected
        // on the same axis. An edge of no length gives a zero normal and separates nothing.
        double nx = pz[i] - pz[j], nz = px[j] - px[i];
        double tmin = INFINITY, tmax = -INFINITY, bmin = INFINITY, bmax = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            double d = nx * px[k] + nz * pz[k];
            tmin = std::min(tmin, d), tmax = std::max(tmax, d);
        }
        for (int k = 0; k < 4; ++k) {
            double d = nx * bx[k] + nz * bz[k];
            bmin = std::min(bmin, d), bmax = std::max(bmax, d);
        }
        // Triangle (0,0), (4,0), (0,4) and the box from 3 to 4 both ways overlap in x and z. On
        // the slanted edge's normal (-4, -4) the triangle spans -16 to 0 while the box ends near
        // -24, so they are apart.
        if (tmax < bmin || tmin > bmax) return false;
    }
    return true;
}

// Writes a node and then its subtree, in the order Read needs: a child is accepted only after a
// record that names it. A root with no triangles and no children takes 48 bytes.
void WriteNode(const SurfaceMapNode& n, bool root, Writer& out) {
    out.Int(n.id);
    out.Int(n.currentDepth);
    for (float f : {n.minX, n.maxX, n.minY, n.maxY}) out.Float(f);
    // The ids come from the children themselves, not from the stored NWid and its siblings; 0
    // marks an empty quarter.
    for (const auto* c : {&n.NW, &n.NE, &n.SW, &n.SE}) out.Int(*c ? (*c)->id : 0);
    if (root) {
        out.Int(std::int32_t(n.triangles.size()));
        for (const SurfaceMapTriangle& t : n.triangles) {
            // Only x and z are stored, so a corner's height does not survive a save.
            for (float f : {t.a.x, t.a.z, t.b.x, t.b.z, t.c.x, t.c.z}) out.Float(f);
            out.bytes.push_back(std::uint8_t(t.type));
        }
    }
    out.Int(std::int32_t(n.triangleIndexes.size()));
    for (int i : n.triangleIndexes) out.Int(i);
    for (const auto* c : {&n.NW, &n.NE, &n.SW, &n.SE})
        if (*c) WriteNode(**c, false, out);
}

}  // namespace

bool IsSurfaceType(int value) {
    return (value >= 0 && value < int(std::size(kNamed))) || (value >= kCustomFirst && value <= kCustomLast);
}

std::string SurfaceTypeName(SurfaceType type) {
    int v = int(type);
    if (v >= 0 && v < int(std::size(kNamed))) return kNamed[v];
    if (v >= kCustomFirst && v <= kCustomLast) {
        // Custom kinds are numbered from one with two digits: 100 is CUSTOM01 and 119 is CUSTOM20.
        int n = v - kCustomFirst + 1;
        return std::string("CUSTOM") + char('0' + n / 10) + char('0' + n % 10);
    }
    // A value that is no kind still gets a printable name, its number, for use in messages.
    return std::to_string(v);
}

std::optional<SurfaceType> ParseSurfaceType(const std::string& name) {
    // The match is exact, including case. Values that are no kind are skipped, so the text 8 is
    // not accepted even though SurfaceTypeName gives it for 8.
    for (int v = 0; v <= kCustomLast; ++v)
        if (IsSurfaceType(v) && SurfaceTypeName(SurfaceType(v)) == name) return SurfaceType(v);
    return std::nullopt;
}

bool SurfaceMapTriangle::Contains(float x, float z) const {
    auto edge = [x, z](const engine::Vector3& p, const engine::Vector3& q) {
        return (x - p.x) * (q.z - p.z) - (z - p.z) * (q.x - p.x);
    };
    float d1 = edge(a, b), d2 = edge(b, c), d3 = edge(c, a);
    // Accepts either winding, but the border counts only for clockwise triangles, where the values
    // inside are positive. With (0,0), (0,1), (1,0) the point (0, 0.5) gives 0, 0.5, 0.5 and is
    // inside, so clockwise neighbours leave no gap along a shared edge.
    return (d1 < 0 && d2 < 0 && d3 < 0) || (d1 >= 0 && d2 >= 0 && d3 >= 0);
}

std::optional<SurfaceType> SurfaceMapNode::Find(float x, float z) const {
    const SurfaceMapNode* node = this;
    // A node that lists triangles ends the descent; an empty list means looking among the
    // children. The first child that contains the point is taken and the others are not tried,
    // which is why Split lists a straddling triangle in every quarter it touches.
    while (node->triangleIndexes.empty()) {
        const SurfaceMapNode* next = nullptr;
        for (const auto* c : {&node->NW, &node->NE, &node->SW, &node->SE})
            if (*c && (*c)->Contains(x, z)) {
                next = c->get();
                break;
            }
        if (!next) return std::nullopt;
        node = next;
    }
    // Indices refer to the root's list. A node without a baseNode is treated as the root itself.
    const auto& all = (baseNode ? baseNode : this)->triangles;
    // Where triangles overlap the first one listed decides; Build lists them in ascending order,
    // so the earlier triangle wins.
    for (int i : node->triangleIndexes)
        if (i >= 0 && std::size_t(i) < all.size() && all[std::size_t(i)].Contains(x, z))
            return all[std::size_t(i)].type;
    return std::nullopt;
}

std::unique_ptr<SurfaceMapNode> SurfaceMapNode::Read(std::span<const std::uint8_t> file, std::string& error) {
    error.clear();
    // Null with an empty error means there is no map, as opposed to a broken one.
    if (file.size() <= 1) return nullptr;
    Reader in(file);
    in.Skip();

    // Nodes read so far, with the position of their parent in this list (-1 for the root).
    struct Seen {
        int id;
        long parent;
    };
    std::vector<Seen> seen;
    std::unordered_map<int, std::size_t> seenAt;
    // Child ids named and not yet read: the parent (its position in `seen`) and the slot.
    struct Waiting {
        SurfaceMapNode* parent;
        std::size_t parentAt;
        int slot;
    };
    std::unordered_map<int, Waiting> waiting;
    std::unique_ptr<SurfaceMapNode> root;

    auto fail = [&](std::size_t at, const std::string& what) -> std::unique_ptr<SurfaceMapNode> {
        error = "byte " + std::to_string(at) + ": " + what;
        return nullptr;
    };
    const std::string cut = "the file ends inside a node record";

    while (in.left() > 0) {
        // Kept so that an error about the record as a whole points at its start and not at the
        // field where reading stopped.
        const std::size_t at = in.at();
        auto node = std::make_unique<SurfaceMapNode>();
        std::int32_t id, depth, childIds[4];
        float bounds[4];
        if (!in.Int(id) || !in.Int(depth)) return fail(at, cut);
        for (float& f : bounds)
            if (!in.Float(f)) return fail(at, cut);
        for (std::int32_t& c : childIds)
            if (!in.Int(c)) return fail(at, cut);
        const std::string self = "node " + std::to_string(id);
        if (id < 0) return fail(at, self + " has a negative id");

        const Waiting* parent = nullptr;
        if (!root) {
            if (depth != 0)
                return fail(at, "the first node is at depth " + std::to_string(depth) + ", not the root's 0");
        } else {
            if (depth == 0) return fail(at, self + " is a second root (depth 0)");
            // Each node has to have been named by an earlier one. Since an entry is removed once
            // used, no node can have two parents or come twice.
            auto w = waiting.find(id);
            if (w == waiting.end())
                return fail(at,
                            seenAt.count(id) ? self + " comes twice" : self + " is no earlier node's child");
            parent = &w->second;
            if (depth != parent->parent->currentDepth + 1)
                return fail(at, self + " is at depth " + std::to_string(depth) + " under a node at depth " +
                                    std::to_string(parent->parent->currentDepth));
        }
        for (float f : bounds)
            if (!std::isfinite(f)) return fail(at, self + " has bounds that are not finite numbers");
        if (bounds[0] > bounds[1] || bounds[2] > bounds[3])
            return fail(at, self + " has a minimum past its maximum");

        for (int q = 0; q < 4; ++q) {
            const int c = childIds[q];
            const std::string slot = std::string(" as its ") + kSlots[q] + " child";
            // 0 stands for no child, so a node with id 0 cannot be referred to as one.
            if (c == 0) continue;
            if (c < 0) return fail(at, self + " names a negative id" + slot);
            if (c == id) return fail(at, self + " names itself" + slot);
            if (auto s = seenAt.find(c); s != seenAt.end()) {
                bool ancestor = false;
                // Follows the parent links up to the root. Both outcomes are refused; the walk
                // only decides whether the message speaks of an ancestor.
                for (long p = parent ? long(parent->parentAt) : -1; p >= 0; p = seen[std::size_t(p)].parent)
                    ancestor = ancestor || seen[std::size_t(p)].id == c;
                return fail(at, self + (ancestor ? " names its ancestor node " : " names node ") +
                                    std::to_string(c) + slot + (ancestor ? "" : ", which comes before it"));
            }
            // This finds ids named by earlier records. The slots of the present record are not in
            // waiting yet, so the loop below compares them with each other.
            if (waiting.count(c)) return fail(at, "node " + std::to_string(c) + " is named as a child twice");
            for (int r = 0; r < q; ++r)
                if (childIds[r] == c)
                    return fail(at, "node " + std::to_string(c) + " is named as a child twice");
            if (depth >= maxDepth)
                return fail(at,
                            self + " at the deepest level (" + std::to_string(maxDepth) + ") names children");
        }

        if (!root) {
            std::int32_t count;
            if (!in.Int(count)) return fail(at, cut);
            if (count < 0) return fail(in.at() - 4, "a negative triangle count");
            // Checked before the list is sized, so a damaged count cannot cause a huge allocation.
            // Dividing avoids an overflow in the product: at 25 bytes a triangle, 60 bytes left
            // allow 2.
            if (std::size_t(count) > in.left() / kTriangleBytes)
                return fail(in.at() - 4, "the root holds " + std::to_string(count) + " triangles but only " +
                                             std::to_string(in.left()) + " bytes are left");
            node->triangles.resize(std::size_t(count));
            for (std::int32_t t = 0; t < count; ++t) {
                SurfaceMapTriangle& tri = node->triangles[std::size_t(t)];
                const std::size_t tat = in.at();
                for (float* f : {&tri.a.x, &tri.a.z, &tri.b.x, &tri.b.z, &tri.c.x, &tri.c.z}) {
                    // The results of these reads can be ignored because the count check has
                    // already shown that the bytes are there.
                    in.Float(*f);
                    if (!std::isfinite(*f))
                        return fail(tat, "triangle " + std::to_string(t) +
                                             " has a corner that is not a finite number");
                }
                std::uint8_t kind = 0;
                in.Byte(kind);
                if (!IsSurfaceType(kind))
                    return fail(tat, "triangle " + std::to_string(t) + " has surface kind " +
                                         std::to_string(kind) + ", which is none of the kinds");
                tri.type = SurfaceType(kind);
            }
        }
        // While the root's own record is being read, root is still null and the triangles are in
        // node.
        const std::size_t triangleCount = root ? root->triangles.size() : node->triangles.size();
        std::int32_t count;
        if (!in.Int(count)) return fail(at, cut);
        if (count < 0) return fail(in.at() - 4, self + " has a negative index count");
        // The same guard as for triangles, at four bytes an index, and it likewise covers the
        // unchecked reads below.
        if (std::size_t(count) > in.left() / 4)
            return fail(in.at() - 4, self + " lists " + std::to_string(count) +
                                         " triangle indices but only " + std::to_string(in.left()) +
                                         " bytes are left");
        node->triangleIndexes.resize(std::size_t(count));
        for (int& i : node->triangleIndexes) {
            std::int32_t v = 0;
            in.Int(v);
            if (v < 0 || std::size_t(v) >= triangleCount)
                return fail(in.at() - 4, self + " lists triangle " + std::to_string(v) +
                                             ", past the root's " + std::to_string(triangleCount) +
                                             " triangles");
            i = v;
        }

        node->id = id;
        node->currentDepth = depth;
        node->minX = bounds[0], node->maxX = bounds[1], node->minY = bounds[2], node->maxY = bounds[3];
        node->NWid = childIds[0], node->NEid = childIds[1], node->SWid = childIds[2],
        node->SEid = childIds[3];
        RaiseIdCounter(id);
        // Moving the unique_ptr into its parent does not move the node, so this pointer stays good
        // for the children waiting on it.
        SurfaceMapNode* raw = node.get();
        long parentAt = -1;
        if (!root) {
            root = std::move(node);
            root->baseNode = root.get();
        } else {
            raw->baseNode = root.get();
            parentAt = long(parent->parentAt);
            *Slot(*parent->parent, parent->slot) = std::move(node);
            // This ends the life of the entry that parent points to, so parentAt and the slot are
            // used before it.
            waiting.erase(id);
        }
        // The size before the push is the position the node gets, and the one its children record
        // as their parent's.
        seenAt[id] = seen.size();
        seen.push_back({id, parentAt});
        for (int q = 0; q < 4; ++q)
            if (childIds[q] != 0) waiting[childIds[q]] = {raw, seen.size() - 1, q};
    }
    if (!waiting.empty()) {
        // The map has no fixed order; taking the smallest id makes the same file give the same
        // message.
        auto first = std::min_element(waiting.begin(), waiting.end(),
                                      [](const auto& l, const auto& r) { return l.first < r.first; });
        return fail(file.size(), "the file ends before node " + std::to_string(first->first) +
                                     ", named as the " + kSlots[first->second.slot] + " child of node " +
                                     std::to_string(first->second.parent->id));
    }
    return root;
}

std::vector<std::uint8_t> SurfaceMapNode::Write() const {
    Writer out;
    // Fills the leading byte that Read skips without looking at its value.
    out.bytes.push_back(0);
    WriteNode(*this, true, out);
    // A member of a local is not moved by a plain return, so without the move the buffer would be
    // copied.
    return std::move(out.bytes);
}

std::unique_ptr<SurfaceMapNode> SurfaceMapNode::Build(std::vector<SurfaceMapTriangle> triangles) {
    auto root = std::make_unique<SurfaceMapNode>();
    root->baseNode = root.get();
    if (!triangles.empty()) {
        // Infinite starting bounds let the first corner set all four. Without triangles they would
        // remain infinite, which Read refuses, so an empty map skips this.
        root->minX = root->minY = INFINITY;
        root->maxX = root->maxY = -INFINITY;
        for (const SurfaceMapTriangle& t : triangles)
            for (const engine::Vector3* p : {&t.a, &t.b, &t.c}) {
                root->minX = std::min(root->minX, p->x), root->maxX = std::max(root->maxX, p->x);
                root->minY = std::min(root->minY, p->z), root->maxY = std::max(root->maxY, p->z);
            }
    }
    // Moved only after the bounds are taken, and before Split, which reads the list through
    // baseNode.
    root->triangles = std::move(triangles);
    std::vector<int> all(root->triangles.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    // Ids start at 1 because 0 means no child in the file.
    int nextId = 1;
    root->id = nextId++;
    root->Split(all, nextId);
    // nextId is one past the last id handed out.
    RaiseIdCounter(nextId - 1);
    return root;
}

void SurfaceMapNode::Split(const std::vector<int>& indices, int& nextId) {
    // Few enough triangles, or the depth limit Read also enforces, makes this a leaf. Nodes that
    // divide keep an empty list, which Find takes as the sign to go on down.
    if (indices.size() <= std::size_t(maxTriangles) || currentDepth >= maxDepth) {
        triangleIndexes = indices;
        return;
    }
    const auto& all = baseNode->triangles;
    const float midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    // In slot order, with north at the larger z. For a node from 0 to 8 both ways, NW covers x 0
    // to 4 and z 4 to 8.
    const float boxes[4][4] = {{minX, midX, midY, maxY},
                               {midX, maxX, midY, maxY},
                               {minX, midX, minY, midY},
                               {midX, maxX, minY, midY}};
    std::vector<int> parts[4];
    bool thinner = false;
    for (int q = 0; q < 4; ++q) {
        for (int i : indices)
            if (Overlaps(all[std::size_t(i)], boxes[q][0], boxes[q][1], boxes[q][2], boxes[q][3]))
                parts[q].push_back(i);
        thinner = thinner || parts[q].size() < indices.size();
    }
    // If every quarter touches all the triangles, dividing gains nothing and would repeat the same
    // lists further down, so the node stays a leaf.
    if (!thinner) {
        triangleIndexes = indices;
        return;
    }
    for (int q = 0; q < 4; ++q) {
        // A quarter without triangles gets no node, and Find answers nothing there.
        if (parts[q].empty()) continue;
        auto child = std::make_unique<SurfaceMapNode>();
        // Taken before the child divides, so ids follow the order in which nodes are written: root
        // 1, its first child 2, then that child's own children.
        child->id = nextId++;
        child->currentDepth = currentDepth + 1;
        child->baseNode = baseNode;
        child->minX = boxes[q][0], child->maxX = boxes[q][1], child->minY = boxes[q][2],
        child->maxY = boxes[q][3];
        *SlotId(*this, q) = child->id;
        // The move into the slot empties child, so the pointer for the recursion is taken first.
        SurfaceMapNode* raw = child.get();
        *Slot(*this, q) = std::move(child);
        raw->Split(parts[q], nextId);
    }
}

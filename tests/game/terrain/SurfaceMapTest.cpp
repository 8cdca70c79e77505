// The surface map: the point-in-triangle rule, the lookup through the quadtree, files built and read
// back, broken files refused with the default surface, the areas cut into triangles, the diagnostic
// label and lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/IndicateSurfaceMap.h"
#include "game/terrain/SurfaceMap.h"
#include "game/terrain/SurfaceMapArea.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Checks surface lookup from the point-in-triangle rule up to the scene component. Hand-made
// triangle lists and byte records feed the quadtree, and a plain scan of the list supplies the
// expected answer. The broken records are used twice: against the reader for its message, and
// through the component for the default surface and one console line per file. Component tests
// must run a frame before asking, because a map answers with its default until then. The area
// tests work on outlines instead, judging the cut triangles by signed area and by the same scan.
SurfaceMapTriangle Tri(float ax, float az, float bx, float bz, float cx, float cz, SurfaceType t) {
    return {{ax, 0, az}, {bx, 0, bz}, {cx, 0, cz}, t};
}

// The answer the tree must give: the first triangle in list order that holds the point.
std::optional<SurfaceType> Linear(const std::vector<SurfaceMapTriangle>& all, float x, float z) {
    for (const auto& t : all)
        if (t.Contains(x, z)) return t.type;
    // A miss stays a nullopt here and in the tree; turning it into a default kind is left to
    // SurfaceMap.
    return std::nullopt;
}

// A file written by hand, record by record.
struct FileBytes {
    // One byte comes before the first record, so node 1 starts at offset 1, the offset the console
    // message in the component test gives.
    std::vector<std::uint8_t> b{0};
    FileBytes& I(std::int32_t v) {
        std::uint8_t raw[4];
        // Copies the four bytes in the host's own order: on a little-endian machine I(1) appends
        // 1, 0, 0, 0.
        std::memcpy(raw, &v, 4);
        b.insert(b.end(), raw, raw + 4);
        return *this;
    }
    FileBytes& F(float v) {
        std::int32_t i;
        // Moves the bit pattern instead of converting the value, so F(10) stores 0x41200000 and a
        // NaN gets into the file as a NaN.
        std::memcpy(&i, &v, 4);
        return I(i);
    }
    // id, depth, bounds, children NW NE SW SE.
    FileBytes& Head(int id, int depth, std::array<float, 4> bounds, std::array<int, 4> kids) {
        // The bounds go out as min x, max x, min z, max z, so {0, 5, 5, 10} means x 0 to 5 and z 5
        // to 10. A child id of 0 means no child. The header is ten 4-byte values, 40 bytes.
        I(id).I(depth);
        for (float f : bounds) F(f);
        for (int k : kids) I(k);
        return *this;
    }
    // Belongs only after the header of a depth-0 record. The other nodes carry no triangles and
    // refer to the root's list by index.
    FileBytes& Triangles(const std::vector<SurfaceMapTriangle>& ts) {
        I(int(ts.size()));
        for (const auto& t : ts) {
            for (float f : {t.a.x, t.a.z, t.b.x, t.b.z, t.c.x, t.c.z}) F(f);
            // The kind takes a single byte, so a triangle is 6 * 4 + 1 = 25 bytes and the values
            // after it are not aligned to 4.
            b.push_back(std::uint8_t(t.type));
        }
        return *this;
    }
    // Closes a node record. An empty list still writes its count of 0, and it is what lets a
    // search go on to the children.
    FileBytes& Indices(const std::vector<int>& is) {
        I(int(is.size()));
        for (int i : is) I(i);
        return *this;
    }
};

// Clockwise seen from above over the square 0..10: the lower right half MUD, the upper left half SAND.
const std::vector<SurfaceMapTriangle> kSquare = {Tri(0, 0, 10, 10, 10, 0, SurfaceType::MUD),
                                                 Tri(0, 0, 0, 10, 10, 10, SurfaceType::SAND)};

// A root over the square with one NW child (the upper left quarter) listing both triangles.
FileBytes RootWithChild() {
    FileBytes f;
    // The root owns both triangles but lists neither, so a lookup has to go down into the child,
    // whose indices 0 and 1 point into the root's list.
    f.Head(1, 0, {0, 10, 0, 10}, {2, 0, 0, 0}).Triangles(kSquare).Indices({});
    f.Head(2, 1, {0, 5, 5, 10}, {0, 0, 0, 0}).Indices({0, 1});
    return f;
}

// Both triangles cover the same half square and differ just in corner order. (5, 5) satisfies x +
// z = 10, the long edge, so winding alone decides there, while (6, 6) sums to 12 and is outside
// for both.
TEST(SurfaceMapTriangle, ClockwiseClaimsItsEdgesCounterClockwiseOnlyItsInside) {
    SurfaceMapTriangle cw = Tri(0, 0, 0, 10, 10, 0, SurfaceType::MUD);
    SurfaceMapTriangle ccw = Tri(0, 0, 10, 0, 0, 10, SurfaceType::MUD);
    struct Case {
        float x, z;
        bool cw, ccw;
    } cases[] = {
        {2, 2, true, true},     // inside
        {0, 5, true, false},    // on an edge
        {5, 5, true, false},    // on the long edge
        {0, 0, true, false},    // a corner
        {6, 6, false, false},   // outside
        {-1, 5, false, false},  // outside, beside an edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cw.Contains(c.x, c.z), c.cw) << c.x << ", " << c.z;
        EXPECT_EQ(ccw.Contains(c.x, c.z), c.ccw) << c.x << ", " << c.z;
    }
}

TEST(SurfaceMapKinds, NamesRoundTripAndOnlyTheKindsAreKinds) {
    EXPECT_EQ(SurfaceTypeName(SurfaceType::RACETARMAC), "RACETARMAC");
    EXPECT_EQ(SurfaceTypeName(SurfaceType::CUSTOM20), "CUSTOM20");
    // The number is pinned because files store the kind as its number: renumbering the kinds would
    // change what an existing file means.
    EXPECT_EQ(int(SurfaceType::CUSTOM20), 119);
    // Runs from -1 to 129 to cross both ends of both ranges and the whole gap from 8 to 99.
    for (int v = -1; v < 130; ++v) {
        bool kind = (v >= 0 && v <= 7) || (v >= 100 && v <= 119);
        EXPECT_EQ(IsSurfaceType(v), kind) << v;
        if (kind) {
            EXPECT_EQ(ParseSurfaceType(SurfaceTypeName(SurfaceType(v))), SurfaceType(v));
        }
    }
    // WATER is what the label shows for CUSTOM01, not the name of a kind, so parsing must not
    // accept it.
    EXPECT_FALSE(ParseSurfaceType("WATER"));
}

TEST(SurfaceMapNode, SharedEdgeGoesToTheFirstListedTriangle) {
    // (5, 5) lies on the diagonal both halves share; (2, 8) inside SAND only.
    for (bool mudFirst : {true, false}) {
        auto ts = kSquare;
        // Swaps the list order and leaves the corners alone, so both halves stay clockwise and
        // both still claim the diagonal.
        if (!mudFirst) std::swap(ts[0], ts[1]);
        auto tree = SurfaceMapNode::Build(ts);
        EXPECT_EQ(tree->Find(5, 5), mudFirst ? SurfaceType::MUD : SurfaceType::SAND);
        EXPECT_EQ(tree->Find(2, 8), SurfaceType::SAND);
        EXPECT_EQ(tree->Find(10.5f, 5), std::nullopt);
    }
}

TEST(SurfaceMapNode, SearchFollowsTheFirstChildHoldingThePointAndStopsAtTheFirstListingNode) {
    std::string error;
    auto tree = SurfaceMapNode::Read(RootWithChild().b, error);
    ASSERT_TRUE(tree) << error;
    EXPECT_EQ(tree->Find(2, 8), SurfaceType::SAND);
    EXPECT_EQ(tree->Find(5, 5), SurfaceType::MUD);  // on the child's bounds (inclusive) and the shared edge
    // The root's triangles cover the whole square, but no child holds these points.
    EXPECT_EQ(tree->Find(8, 2), std::nullopt);
    EXPECT_EQ(tree->Find(2, 2), std::nullopt);

    // A node that lists triangles answers alone, even when a child would know better.
    FileBytes f;
    f.Head(1, 0, {0, 10, 0, 10}, {2, 0, 0, 0}).Triangles(kSquare).Indices({0});
    f.Head(2, 1, {0, 5, 5, 10}, {0, 0, 0, 0}).Indices({1});
    tree = SurfaceMapNode::Read(f.b, error);
    ASSERT_TRUE(tree) << error;
    // The root lists just triangle 0, MUD. (2, 8) lies in triangle 1, which the child lists, but
    // the search ends at the root and finds nothing.
    EXPECT_EQ(tree->Find(2, 8), std::nullopt);
    EXPECT_EQ(tree->Find(8, 2), SurfaceType::MUD);
}

TEST(SurfaceMapNode, BuiltTreeAnswersAsTheListAndSurvivesWritingAndReading) {
    // Many small triangles of both windings, a few large ones over them, points anywhere and exactly on
    // the quadrant lines.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(0, 200), size(0.5f, 12);
    std::vector<SurfaceMapTriangle> ts;
    for (int i = 0; i < 600; ++i) {
        float x = pos(rng), z = pos(rng);
        ts.push_back(
            Tri(x, z, x + size(rng), z + size(rng), x + size(rng), z - size(rng), SurfaceType(i % 8)));
    }
    // The large triangles come last, with their tops at x = 40, 80, 120 and 160. They answer only
    // where no small one holds the point, so a node that mixed up the list order would give a
    // different kind from the scan.
    for (int i = 0; i < 4; ++i)
        ts.push_back(Tri(0, 0, 40.0f * float(i + 1), 200, 200, 0, SurfaceType::CUSTOM01));
    auto tree = SurfaceMapNode::Build(ts);
    // Without a split the tree would be one flat list, and agreeing with the linear scan would say
    // nothing about the descent.
    ASSERT_TRUE(tree->triangleIndexes.empty());  // it did split

    std::vector<std::uint8_t> file = tree->Write();
    std::string error;
    auto back = SurfaceMapNode::Read(file, error);
    ASSERT_TRUE(back) << error;
    // Writing the tree again must give the same bytes, which ties down the ids, bounds, child
    // links and list order together.
    EXPECT_EQ(back->Write(), file);

    std::vector<std::pair<float, float>> points;
    // Stretches 0..200 to -10..210, so some of the points fall outside the terrain and must miss.
    for (int i = 0; i < 20000; ++i) points.emplace_back(pos(rng) * 1.1f - 10, pos(rng) * 1.1f - 10);
    for (const auto& t : ts) points.emplace_back(t.b.x, t.b.z);  // corners
    // Takes x at the root's left bound, middle and right bound, with z going from 0 to 400 * 0.5 =
    // 200. A point on such a line touches more than one quadrant, where a triangle missing from
    // one of them would show.
    for (float line : {tree->minX, (tree->minX + tree->maxX) / 2, tree->maxX})
        for (int i = 0; i <= 400; ++i) points.emplace_back(line, float(i) * 0.5f);
    int found = 0;
    for (auto [x, z] : points) {
        auto want = Linear(ts, x, z);
        ASSERT_EQ(tree->Find(x, z), want) << x << ", " << z;
        ASSERT_EQ(back->Find(x, z), want) << x << ", " << z;
        found += want.has_value();
    }
    // Guards against a run in which nearly all answers are misses: of the 21807 points, more than
    // 10000 must land on a triangle.
    EXPECT_GT(found, 10000);
    // Every node keeps within the limits.
    std::function<void(const SurfaceMapNode&)> check = [&](const SurfaceMapNode& n) {
        EXPECT_LE(n.currentDepth, SurfaceMapNode::maxDepth);
        // A node's indices mean nothing without the root's triangle list, so the nodes read back
        // must point at their own root and not at the tree they were written from.
        EXPECT_EQ(n.baseNode, back.get());
        for (const auto* c : {&n.NW, &n.NE, &n.SW, &n.SE})
            if (*c) check(**c);
    };
    check(*back);
    EXPECT_GT(SurfaceMapNode::idCounter, back->id);
}

TEST(SurfaceMapNode, ManyTrianglesOverOnePlaceStopSplittingWhenNothingThins) {
    // 40 triangles covering the same square: splitting never helps, so the root lists them all.
    std::vector<SurfaceMapTriangle> ts(40, Tri(0, 0, 0, 10, 10, 0, SurfaceType::GRASS));
    auto tree = SurfaceMapNode::Build(ts);
    // Staying in one node keeps all 40 indices on the root, and a listing node answers by itself,
    // so the lookup below needs no children.
    EXPECT_EQ(tree->triangleIndexes.size(), 40u);
    EXPECT_FALSE(tree->NW || tree->NE || tree->SW || tree->SE);
    EXPECT_EQ(tree->Find(1, 1), SurfaceType::GRASS);
}

// --- broken files ---

struct Broken {
    const char* what;
    std::function<FileBytes()> file;
    // A fragment the reader's message must contain. The byte offset in front of it is left out
    // here and checked by its prefix instead.
    const char* error;
};

// Each case must be refused by the reader and give exactly one console line in the component test,
// which compares its count of errors with the size of this list. A new case therefore needs more
// than one byte, since shorter files count as empty.
std::vector<Broken> BrokenFiles() {
    // The lambdas capture these by copy because they run after this function has returned.
    const std::array<float, 4> sq{0, 10, 0, 10}, nw{0, 5, 5, 10};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"a child that is the node itself",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {1, 0, 0, 0}).Triangles(kSquare).Indices({0, 1});
             return f;
         },
         "node 1 names itself as its NW child"},
        {"a child that is an ancestor",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {2, 0, 0, 0}).Triangles(kSquare).Indices({});
             f.Head(2, 1, nw, {0, 3, 0, 0}).Indices({});
             // Closes a loop two levels down: 1 names 2, 2 names 3, and the SE slot of 3 names 1
             // again. A search following it could go round without end.
             f.Head(3, 2, nw, {0, 0, 0, 1}).Indices({0});
             return f;
         },
         "node 3 names its ancestor node 1 as its SE child"},
        {"a child read before its parent names it",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {2, 3, 0, 0}).Triangles(kSquare).Indices({});
             f.Head(2, 1, nw, {0, 0, 0, 0}).Indices({0});
             // Node 2 is a sibling already read, not an ancestor of node 3, so a check of
             // ancestors alone would miss it.
             f.Head(3, 1, nw, {2, 0, 0, 0}).Indices({0});
             return f;
         },
         "node 3 names node 2 as its NW child, which comes before it"},
        {"a triangle index past the list",
         [=] {
             FileBytes f;
             // Indices count from 0, so with two triangles 2 is the first one out of range.
             f.Head(1, 0, sq, {0, 0, 0, 0}).Triangles(kSquare).Indices({0, 2});
             return f;
         },
         "node 1 lists triangle 2, past the root's 2 triangles"},
        {"a triangle count larger than the bytes left",
         [=] {
             FileBytes f;
             // The file stops right after the count. A million triangles would need 25,000,000
             // bytes, so the count has to be held against the bytes left before anything is sized
             // by it.
             f.Head(1, 0, sq, {0, 0, 0, 0}).I(1000000);
             return f;
         },
         "the root holds 1000000 triangles but only 0 bytes are left"},
        {"an index count larger than the bytes left",
         [=] {
             FileBytes f;
             // The largest 32-bit count: at 4 bytes an index it asks for 8589934588 bytes, which
             // does not fit in 32 bits, so the size check must not be worked out in an int. The
             // single value after it is the 4 bytes left.
             f.Head(1, 0, sq, {0, 0, 0, 0}).Triangles(kSquare).I(2147483647).I(0);
             return f;
         },
         "node 1 lists 2147483647 triangle indices but only 4 bytes are left"},
        {"a negative count",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {0, 0, 0, 0}).I(-1);
             return f;
         },
         "a negative triangle count"},
        {"NaN bounds",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {2, 0, 0, 0}).Triangles(kSquare).Indices({});
             // A NaN makes comparisons false, so testing for a minimum past the maximum would let
             // these bounds through. They need a check of their own.
             f.Head(2, 1, {0, 5, nan, 10}, {0, 0, 0, 0}).Indices({0, 1});
             return f;
         },
         "node 2 has bounds that are not finite numbers"},
        {"a minimum past the maximum",
         [=] {
             FileBytes f;
             f.Head(1, 0, {10, 0, 0, 10}, {0, 0, 0, 0}).Triangles(kSquare).Indices({0});
             return f;
         },
         "node 1 has a minimum past its maximum"},
        {"a corner that is not a number",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {0, 0, 0, 0})
                 .Triangles({Tri(0, 0, nan, 1, 1, 0, SurfaceType::MUD)})
                 .Indices({0});
             return f;
         },
         "triangle 0 has a corner that is not a finite number"},
        {"an unknown surface kind",
         [=] {
             FileBytes f;
             // 50 fits the byte but falls in the gap between 7 and 100, so nothing but the check
             // of the kind can refuse it.
             f.Head(1, 0, sq, {0, 0, 0, 0}).Triangles({Tri(0, 0, 0, 1, 1, 0, SurfaceType(50))}).Indices({0});
             return f;
         },
         "triangle 0 has surface kind 50"},
        {"a first record that is not the root",
         [=] {
             FileBytes f;
             // Carries no triangle list, because the format gives one to depth-0 records alone.
             f.Head(1, 1, sq, {0, 0, 0, 0}).Indices({});
             return f;
         },
         "the first node is at depth 1"},
        {"a second root",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {0, 0, 0, 0}).Triangles(kSquare).Indices({0});
             f.Head(2, 0, sq, {0, 0, 0, 0}).Triangles(kSquare).Indices({0});
             return f;
         },
         "node 2 is a second root"},
        {"a node nobody names",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {0, 0, 0, 0}).Triangles(kSquare).Indices({0});
             f.Head(7, 1, nw, {0, 0, 0, 0}).Indices({0});
             return f;
         },
         "node 7 is no earlier node's child"},
        {"a child named twice",
         [=] {
             FileBytes f;
             // Names node 2 in both the NW and the SW slot. The file ends here as well, yet the
             // repeated name is what must be reported, not the missing node.
             f.Head(1, 0, sq, {2, 0, 2, 0}).Triangles(kSquare).Indices({});
             return f;
         },
         "node 2 is named as a child twice"},
        {"a wrong depth",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {2, 0, 0, 0}).Triangles(kSquare).Indices({});
             f.Head(2, 3, nw, {0, 0, 0, 0}).Indices({0});
             return f;
         },
         "node 2 is at depth 3 under a node at depth 0"},
        {"a chain deeper than the deepest level",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {2, 0, 0, 0}).Triangles(kSquare).Indices({});
             // Node id sits at depth id - 1, so node 11 is the first at depth 10, and it names
             // node 12. Nodes 2 to 10 are sound, which puts the refusal exactly at the limit.
             for (int id = 2; id <= 13; ++id) f.Head(id, id - 1, nw, {id + 1, 0, 0, 0}).Indices({});
             return f;
         },
         "node 11 at the deepest level (10) names children"},
        {"a child that never comes",
         [=] {
             FileBytes f;
             f.Head(1, 0, sq, {0, 0, 0, 5}).Triangles(kSquare).Indices({});
             return f;
         },
         "the file ends before node 5, named as the SE child of node 1"},
    };
}

TEST(SurfaceMapNode, BrokenFilesAreRefusedWithWhatAndWhere) {
    for (const Broken& c : BrokenFiles()) {
        std::string error;
        EXPECT_FALSE(SurfaceMapNode::Read(c.file().b, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // message begin with the offset.
        EXPECT_EQ(error.rfind("byte ", 0), 0u) << error;
    }
}

TEST(SurfaceMapNode, EveryCutOfAGoodFileIsRefused) {
    std::vector<SurfaceMapTriangle> ts;
    for (int i = 0; i < 60; ++i)
        ts.push_back(Tri(float(i), 0, float(i), 5, float(i) + 1, 0, SurfaceType(i % 8)));
    std::vector<std::uint8_t> file = SurfaceMapNode::Build(ts)->Write();
    // Starts at 2 because a file of no bytes or one byte counts as an empty map, not a broken one.
    for (std::size_t n = 2; n < file.size(); ++n) {
        std::string error;
        ASSERT_FALSE(SurfaceMapNode::Read({file.data(), n}, error)) << n;
        ASSERT_FALSE(error.empty()) << n;
    }
    std::string error;
    // The uncut file is the control: it shows that the refusals above come from the cut and not
    // from the data.
    EXPECT_TRUE(SurfaceMapNode::Read(file, error)) << error;
}

class SurfaceMapTest : public testsupport::EngineTest {
  protected:
    // Hands over the bytes before a frame has run, because the component reads them on its first
    // frame.
    SurfaceMap* MapOf(std::vector<std::uint8_t> bytes) {
        GameObject* g = GameObject::Create("SurfaceMap");
        auto* m = g->AddComponent<SurfaceMap>();
        m->surfaceMap = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
        return m;
    }
};

TEST_F(SurfaceMapTest, EmptyOrBrokenFilesReadAsDirtEverywhere) {
    GameObject* none = GameObject::Create("NoFile");
    auto* unset = none->AddComponent<SurfaceMap>();
    std::vector<SurfaceMap*> maps{unset, MapOf({}), MapOf({7})};
    for (const Broken& c : BrokenFiles()) maps.push_back(MapOf(c.file().b));
    Frames(1);
    for (SurfaceMap* m : maps) {
        EXPECT_FALSE(m->quadTree) << m->name();
        // The first two points lie inside the square that the broken files describe, so DIRT there
        // shows that no half-read tree was kept. The third is far outside.
        for (Vector3 p : {Vector3{2, 0, 8}, Vector3{8, 0, 2}, Vector3{-100, 0, 1e6f}})
            EXPECT_EQ(m->GetSurfaceType(p), SurfaceType::DIRT);
    }
    EXPECT_TRUE(
        ConsoleHas("Surface map of SurfaceMap: byte 1: node 1 names itself as its NW child; every point "
                   "reads as DIRT"));
    // Empty files are no error.
    int errors = 0;
    // Counts the matching console lines. The unset, empty and one-byte maps must add none, which
    // leaves one for each broken file.
    for (const auto& l : console) errors += l.find("Surface map of") != std::string::npos;
    EXPECT_EQ(errors, int(BrokenFiles().size()));
}

TEST_F(SurfaceMapTest, LoadsOnItsFirstFrameAndShowsTheTrianglesForThreeSeconds) {
    // drawLines is static and shared by all maps, so its value is kept here and put back at the
    // end of the test.
    const bool development = SurfaceMap::drawLines;
    SurfaceMap::drawLines = true;
    SurfaceMap* m = MapOf(SurfaceMapNode::Build(kSquare)->Write());
    EXPECT_EQ(m->GetSurfaceType({2, 0, 8}), SurfaceType::DIRT);  // not loaded yet
    Frames(1);
    EXPECT_EQ(m->GetSurfaceType({2, 0, 8}), SurfaceType::SAND);
    EXPECT_EQ(m->GetSurfaceType({8, 0, 2}), SurfaceType::MUD);
    EXPECT_EQ(m->GetSurfaceType({20, 0, 2}), SurfaceType::DIRT);
    m->defaultSurface = SurfaceType::GRASS;
    // The default is looked up at each query, so changing it after loading takes effect at once
    // without another frame.
    EXPECT_EQ(m->GetSurfaceType({20, 0, 2}), SurfaceType::GRASS);

    Transform* lines = m->transform()->Find("SurfaceMapLines");
    ASSERT_TRUE(lines);
    auto drawn = lines->gameObject()->GetComponentsInChildren<LineRenderer>();
    ASSERT_EQ(drawn.size(), 2u);
    // The first corner is repeated at the end: three edges need four points to close the outline.
    EXPECT_EQ(drawn[0]->positions(),
              (std::vector<Vector3>{kSquare[0].a, kSquare[0].b, kSquare[0].c, kSquare[0].a}));
    EXPECT_EQ(drawn[0]->startColor, Color(1, 0, 1, 1));  // MUD: magenta
    Seconds(SurfaceMap::kLinesSeconds + 0.1);
    EXPECT_FALSE(m->transform()->Find("SurfaceMapLines"));
    // Removing the lines must leave the loaded tree in place.
    EXPECT_EQ(m->GetSurfaceType({8, 0, 2}), SurfaceType::MUD);

    // A player's build loads the same and draws nothing.
    SurfaceMap::drawLines = false;
    SurfaceMap* quiet = MapOf(SurfaceMapNode::Build(kSquare)->Write());
    Frames(1);
    EXPECT_EQ(quiet->GetSurfaceType({8, 0, 2}), SurfaceType::MUD);
    EXPECT_FALSE(quiet->transform()->Find("SurfaceMapLines"));
    SurfaceMap::drawLines = development;
}

TEST_F(SurfaceMapTest, LabelShowsTheKindUnderTheCarAndWaterForTheFirstCustomKind) {
    auto ts = kSquare;
    // Turns the upper left half into CUSTOM01, so (2, 8) is the spot where the label must say
    // WATER.
    ts[1].type = SurfaceType::CUSTOM01;
    MapOf(SurfaceMapNode::Build(ts)->Write());
    GameObject* ui = GameObject::Create("Label");
    auto* label = ui->AddComponent<UILabel>();
    auto* indicate = ui->AddComponent<IndicateSurfaceMap>();
    indicate->outText = label;
    GameObject* car = GameObject::Create("Car");
    Frames(1);
    EXPECT_EQ(label->text(), "");  // no car yet
    // The indicator gets its car from this event alone, so the label stays empty until it is
    // raised.
    SceneCarLoader::Event_OnReadyCar.Raise(car);
    struct Case {
        Vector3 at;
        const char* shown;
    } cases[] = {{{8, 3, 2}, "MUD"}, {{2, 0, 8}, "WATER"}, {{30, 0, 30}, "DIRT"}};
    for (const Case& c : cases) {
        car->transform()->SetPosition(c.at);
        Frames(1);
        EXPECT_EQ(label->text(), c.shown);
    }
}

// --- areas ---

double Area(const std::vector<Vector3>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector3 &u = p[i], &v = p[(i + 1) % p.size()];
        a += double(u.x) * v.z - double(v.x) * u.z;
    }
    return a / 2;
}

std::vector<Vector3> Points(std::initializer_list<std::pair<float, float>> xz) {
    std::vector<Vector3> out;
    // The height of 5 is there to be lost: the cut outline must come back with y = 0.
    for (auto [x, z] : xz) out.push_back({x, 5, z});
    return out;
}

TEST(SurfaceMapArea, CutsAPolygonOfEitherWindingIntoClockwiseTrianglesCoveringIt) {
    // A comb with three teeth (concave), counter-clockwise, with one corner repeated.
    auto comb = Points({{0, 0},
                        {9, 0},
                        {9, 6},
                        {8, 6},
                        {7, 2},
                        {6, 6},
                        {5, 6},
                        {4, 2},
                        {3, 6},
                        {3, 6},
                        {2, 6},
                        {1, 2},
                        {0, 6}});
    for (bool reversed : {false, true}) {
        std::vector<Vector3> outline = comb;
        if (reversed) std::reverse(outline.begin(), outline.end());
        std::vector<int> tris;
        // Changes the outline in place, dropping the repeat and turning it clockwise, so the
        // indices refer to the changed outline and not to the comb passed in.
        ASSERT_TRUE(SurfaceMapArea::Triangulate(outline, tris));
        ASSERT_EQ(outline.size(), 12u);  // the repeat dropped
        EXPECT_LT(Area(outline), 0);     // clockwise
        ASSERT_LE(tris.size(), 3 * (outline.size() - 2));
        double sum = 0;
        std::vector<SurfaceMapTriangle> ts;
        for (std::size_t i = 0; i < tris.size(); i += 3) {
            std::vector<Vector3> t{outline[std::size_t(tris[i])], outline[std::size_t(tris[i + 1])],
                                   outline[std::size_t(tris[i + 2])]};
            EXPECT_LT(Area(t), 0);
            EXPECT_EQ(t[0].y, 0);
            sum += Area(t);
            ts.push_back({t[0], t[1], t[2], SurfaceType::MUD});
        }
        // The comb is 9 * 6 = 54 less three notches of 4, so both sides come to -42. A gap or an
        // overlap would shift the sum, and the point checks below cover the case where the two
        // cancel out.
        EXPECT_NEAR(sum, Area(outline), 1e-6);
        // Between the teeth is outside, the spine and the teeth inside.
        EXPECT_TRUE(Linear(ts, 1.5f, 1));
        EXPECT_TRUE(Linear(ts, 8.5f, 5));
        // At z = 5 the middle notch runs from x = 3.25 to 4.75, so this point is just inside the
        // gap and a cut that bridged the teeth would claim it.
        EXPECT_FALSE(Linear(ts, 3.5f, 5));
        EXPECT_FALSE(Linear(ts, 7, 5));
    }
}

TEST(SurfaceMapArea, LongStripsComeOutWithoutSlivers) {
    // A winding river 4 m wide, a corner every 10 m along each bank.
    std::vector<Vector3> strip;
    auto bank = [](int i) { return 30 * std::sin(float(i) * 0.3f); };
    for (int i = 0; i <= 20; ++i) strip.push_back({bank(i), 0, float(i) * 10});
    // Comes back down the other bank, so the 42 points form one closed outline.
    for (int i = 20; i >= 0; --i) strip.push_back({bank(i) + 4, 0, float(i) * 10});
    std::vector<int> tris;
    ASSERT_TRUE(SurfaceMapArea::Triangulate(strip, tris));
    // A ladder of rungs across the river: no triangle edge longer than a bank's step plus the width
    // (a fan from one corner would reach two or more steps along).
    float step = 0;
    for (std::size_t i = 0; i < strip.size(); ++i)
        step = std::max(step, (strip[i] - strip[(i + 1) % strip.size()]).magnitude());
    // A rung goes at most one step along and 4 m across, so it cannot exceed step + 4. Steps are
    // at most about 13.4 m, which keeps the limit below 17.5, while an edge two steps along spans
    // at least 20 m in z.
    for (std::size_t i = 0; i < tris.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(
                (strip[std::size_t(tris[i + k])] - strip[std::size_t(tris[i + (k + 1) % 3])]).magnitude(),
                step + 4);
}

TEST(SurfaceMapArea, RefusesOutlinesThatAreNoPolygon) {
    std::vector<int> tris;
    // The edges (0, 0) to (4, 4) and (4, 0) to (0, 4) cross at (2, 2).
    auto bowtie = Points({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
    EXPECT_FALSE(SurfaceMapArea::Triangulate(bowtie, tris));
    // The edge from (4, 4) back to (2, 4) lies on top of the one before it, and the edge from (2,
    // 8) to (4, 0) crosses both at (3, 4).
    auto touching = Points({{0, 0}, {0, 4}, {4, 4}, {2, 4}, {2, 8}, {4, 0}});
    EXPECT_FALSE(SurfaceMapArea::Triangulate(touching, tris));
    auto line = Points({{0, 0}, {1, 1}, {2, 2}});
    EXPECT_FALSE(SurfaceMapArea::Triangulate(line, tris));
    // The last corner repeats the first, which leaves two distinct corners.
    auto two = Points({{0, 0}, {1, 1}, {0, 0}});
    EXPECT_FALSE(SurfaceMapArea::Triangulate(two, tris));
    EXPECT_TRUE(tris.empty());
}

class SurfaceMapAreaTest : public testsupport::EngineTest {};

TEST_F(SurfaceMapAreaTest, ANewAreaIsATriangleOfMarkersItsGenerateCuts) {
    GameObject* g = GameObject::Create("Area");
    g->transform()->SetPosition({100, 7, 50});
    auto* area = g->AddComponent<SurfaceMapArea>();
    Transform* m = area->markers();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name(), "Markers");
    EXPECT_EQ(m->localPosition(), Vector3(0, 0, 0));
    ASSERT_EQ(m->childCount(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        Vector3 p = m->GetChild(k)->localPosition();
        EXPECT_NEAR(p.magnitude(), SurfaceMapArea::kNewCornerDistance, 1e-4);
        float yaw = std::atan2(p.x, p.z) * 57.29578f;
        // The yaw is measured from +z towards +x. atan2 gives -120 for the third corner where 240
        // is expected, and the remainder folds that difference of -360 to 0.
        EXPECT_NEAR(std::remainder(yaw - 120.0f * float(k), 360.0f), 0, 1e-3) << k;
    }
    std::vector<Vector3> v;
    std::vector<int> t;
    ASSERT_TRUE(area->Generate(v, t));
    EXPECT_EQ(t.size(), 3u);
    for (const Vector3& p : v) EXPECT_EQ(p.y, 0);  // on the ground plane, in world x and z
    // Corners spread evenly round the centre cancel out, so the x values sum to 3 * 100.
    EXPECT_NEAR(v[0].x + v[1].x + v[2].x, 300, 1e-3);

    // An area that already has markers keeps them and gets the missing ones; too few distinct corners
    // cut nothing.
    GameObject* h = GameObject::Create("Area2");
    GameObject* markers = GameObject::Create("Markers");
    markers->transform()->SetParent(h->transform(), false);
    GameObject* one = GameObject::Create("Only");
    one->transform()->SetParent(markers->transform(), false);
    one->transform()->SetLocalPosition({0, 0, 10});
    auto* second = h->AddComponent<SurfaceMapArea>();
    ASSERT_EQ(second->markers()->childCount(), 3u);
    EXPECT_EQ(second->markers()->GetChild(0)->name(), "Only");
    // Moves both added markers onto the first one, leaving a single distinct corner.
    second->markers()->GetChild(1)->SetLocalPosition({0, 0, 10});
    second->markers()->GetChild(2)->SetLocalPosition({0, 0, 10});
    EXPECT_FALSE(second->Generate(v, t));
    // Both lists still held the first area's triangle, so a refused cut has to clear them.
    EXPECT_TRUE(v.empty() && t.empty());
}

}  // namespace

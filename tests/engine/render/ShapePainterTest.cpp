// Interface pictures painted from shapes: edges blend by cover, shapes lay over each other, cuts make
// holes, and the clear pixels beside a shape take its colour so filtering keeps the edge's colour.
#include <gtest/gtest.h>

#include "engine/render/ProceduralTexture.h"

using namespace engine;
using engine::ProceduralTexture::ShapePainter;

namespace {

TEST(ShapePainter, ShapesCoverTheirPixelsAndBlendAtTheirEdges) {
    ShapePainter p(40, 40);
    // A box from x -10 to 10.5: the pixel column 30 (centre 10.5) is half covered.
    p.Box({0.25f, 0}, {20.5f, 10}, 0, Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(p.GetPixel(20, 20).a, 1);
    EXPECT_NEAR(p.GetPixel(30, 20).a, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(p.GetPixel(31, 20).a, 0);
    // A half-transparent circle over it keeps the red below showing through.
    p.Circle({0, 0}, 5, Color(0, 0, 1, 0.5f));
    Color mixed = p.GetPixel(20, 20);
    EXPECT_FLOAT_EQ(mixed.a, 1);
    EXPECT_NEAR(mixed.r, 0.5f, 1e-4f);
    EXPECT_NEAR(mixed.b, 0.5f, 1e-4f);
    // A cut clears what it covers.
    p.SetCutting(true);
    p.Circle({0, 0}, 3, Color::white());
    EXPECT_FLOAT_EQ(p.GetPixel(20, 20).a, 0);
    EXPECT_FLOAT_EQ(p.GetPixel(26, 20).a, 1);
}

TEST(ShapePainter, RoundedCornersArcsLinesAndPolygons) {
    ShapePainter p(64, 64);
    p.Box({0, 0}, {60, 60}, 20, Color::white());
    EXPECT_FLOAT_EQ(p.GetPixel(3, 3).a, 0);      // outside the rounded corner
    EXPECT_FLOAT_EQ(p.GetPixel(32, 3).a, 1);     // the straight edge reaches down
    ShapePainter arc(64, 64);
    arc.Arc({0, 0}, 30, 6, 0, 90, Color::white());  // the upper right quarter of a ring
    EXPECT_FLOAT_EQ(arc.GetPixel(32 + 27, 32).a, 1);
    EXPECT_FLOAT_EQ(arc.GetPixel(32, 32 + 26).a, 1);
    EXPECT_FLOAT_EQ(arc.GetPixel(32 - 27, 32).a, 0);  // the other side of the ring is not painted
    EXPECT_FLOAT_EQ(arc.GetPixel(32, 32).a, 0);
    ShapePainter line(64, 64);
    line.Line({-20, 0}, {20, 0}, 4, Color::white());
    EXPECT_FLOAT_EQ(line.GetPixel(32 + 20, 32).a, 1);  // the round end reaches past the point
    EXPECT_FLOAT_EQ(line.GetPixel(32, 32 + 4).a, 0);
    ShapePainter tri(64, 64);
    tri.Polygon({{-20, -20}, {20, -20}, {0, 20}}, Color::white());
    EXPECT_FLOAT_EQ(tri.GetPixel(32, 32).a, 1);
    EXPECT_FLOAT_EQ(tri.GetPixel(32 - 18, 32 + 15).a, 0);
}

TEST(ShapePainter, ShadedBoxesAndTheColourBesideAnEdge) {
    ShapePainter p(20, 20);
    p.Box({0, 0}, {10, 10}, 0, Color(0, 0, 0, 1), Color(1, 1, 1, 1));
    EXPECT_LT(p.GetPixel(10, 6).r, p.GetPixel(10, 13).r);  // darker at the bottom
    const auto px = p.Pixels();
    // The clear pixel just left of the box has the box's colour, and no alpha.
    const Color32 beside = px[std::size_t(10) * 20 + 4];
    EXPECT_EQ(beside.a, 0);
    EXPECT_GT(int(beside.r), 0);
    EXPECT_EQ(px[0], Color32(0, 0, 0, 0));  // far away stays clear black
}

}  // namespace

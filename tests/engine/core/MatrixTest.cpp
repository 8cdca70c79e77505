/*
 * Checks Matrix4x4 from its storage up to camera matrices. The tests fix the conventions that
 * other code depends on: column-major elements, column vectors with the rightmost factor applied
 * first, and a view space that looks down -z. Expected values come from simple hand-worked cases
 * or from building the same matrix another way.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"
#include "engine/core/Math.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using mathtest::Near;
using mathtest::SameRotation;

TEST(Matrix4x4, StorageIsColumnMajor) {
    // The element at (row, column) is m[row + 4 * column], so the translation in column 3 occupies
    // m[12] to m[14].
    Matrix4x4 t = Matrix4x4::Translate(Vector3(7, 8, 9));
    EXPECT_EQ(t.m[12], 7.0f);
    EXPECT_EQ(t.m[13], 8.0f);
    EXPECT_EQ(t.m[14], 9.0f);
    EXPECT_EQ(t(0, 3), 7.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(7, 8, 9, 1));
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 7));
    EXPECT_EQ(t.GetPosition(), Vector3(7, 8, 9));
    EXPECT_EQ(t.transpose().GetRow(3), Vector4(7, 8, 9, 1));
    EXPECT_THROW(t[16], std::out_of_range);
    EXPECT_THROW(t.GetColumn(4), std::out_of_range);
}

TEST(Matrix4x4, TrsScalesThenRotatesThenMoves) {
    Vector3 pos(1, 2, 3), scale(2, 3, 0.5f);
    Quaternion rot = Quaternion::Euler(20, 130, -40);
    Matrix4x4 m = Matrix4x4::TRS(pos, rot, scale);
    EXPECT_TRUE(Near(m, Matrix4x4::Translate(pos) * Matrix4x4::Rotate(rot) * Matrix4x4::Scale(scale)));
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, -2, 0.5f), Vector3(-4, 3, 10)}) {
        Vector3 expected = pos + rot * Vector3::Scale(p, scale);
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected, 1e-5f));
        EXPECT_TRUE(Near(m.MultiplyPoint(p), expected, 1e-5f));
        // A direction is scaled and rotated but not moved, so pos is absent here.
        EXPECT_TRUE(Near(m.MultiplyVector(p), rot * Vector3::Scale(p, scale), 1e-5f));
    }
    EXPECT_TRUE(SameRotation(m.rotation(), rot));
    EXPECT_TRUE(Near(m.lossyScale(), scale));
    EXPECT_TRUE(Near(Matrix4x4::Rotate(rot).MultiplyVector(Vector3::forward()), rot * Vector3::forward()));
}

TEST(Matrix4x4, Inverse) {
    Matrix4x4 m = Matrix4x4::TRS(Vector3(5, -3, 2), Quaternion::Euler(33, -71, 12), Vector3(1.5f, 0.25f, 4));
    EXPECT_TRUE(Near(m * m.inverse(), Matrix4x4::identity(), 1e-5f));
    EXPECT_TRUE(Near(m.inverse() * m, Matrix4x4::identity(), 1e-5f));
    Vector3 p(0.5f, 7, -1);
    // The tolerance is wider because the point passes through two products and an inverse, and
    // rounding errors add up.
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f));

    // Worked by hand: scale x by 2 and move 3 along x; the inverse moves -1.5 and halves.
    Matrix4x4 h = Matrix4x4::Translate(Vector3(3, 0, 0)) * Matrix4x4::Scale(Vector3(2, 1, 1));
    Matrix4x4 expected = Matrix4x4::identity();
    expected(0, 0) = 0.5f;
    expected(0, 3) = -1.5f;
    // x goes to 2x + 3, so the way back is (x - 3) / 2 = 0.5x - 1.5.
    EXPECT_TRUE(Near(h.inverse(), expected));
    EXPECT_FLOAT_EQ(h.determinant(), 2.0f);
    // A general (projective) matrix.
    Matrix4x4 g({2, 0, 1, 0}, {1, 3, 0, 1}, {0, 1, 4, 0}, {1, 0, 0, 2});
    // The bottom row of g is not 0 0 0 1, so a shortcut valid only for scale, rotation and
    // translation would give a wrong inverse.
    EXPECT_TRUE(Near(g * g.inverse(), Matrix4x4::identity(), 1e-5f));

    Matrix4x4 singular = Matrix4x4::Scale(Vector3(1, 0, 1));
    // Flattening y cannot be undone. The result is the zero matrix, not an exception, so a caller
    // who needs a real inverse has to check for it.
    EXPECT_EQ(singular.inverse(), Matrix4x4::zero());
    EXPECT_EQ(singular.determinant(), 0.0f);
    EXPECT_TRUE(Matrix4x4::identity().isIdentity());
}

TEST(Matrix4x4, ProjectionsMapTheViewVolumeToClipSpace) {
    // View space looks down -z: near plane to clip z -1, far plane to +1.
    Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 100);
    // MultiplyPoint divides by w, which a perspective matrix needs; MultiplyPoint3x4 is for
    // matrices without projection.
    EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -1)), Vector3(0, 0, -1), 1e-5f));
    EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -100)), Vector3(0, 0, 1), 1e-4f));
    // A 90 degree vertical field: the top edge at depth 1 is y = 1; aspect 2 makes the side x = 2.
    EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(2, 1, -1)), Vector3(1, 1, -1), 1e-5f));
    // At depth 10 the edges are ten times as far out, x = 20 and y = 10. Depth does not map
    // linearly, so the expected z is taken from the same matrix and only x and y are really
    // tested.
    EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(-20, -10, -10)),
                     Vector3(-1, -1, p.MultiplyPoint(Vector3(0, 0, -10)).z), 1e-5f));

    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 10);
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(4, 2, -0.5f)), Vector3(1, 1, -1)));
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -2, -10)), Vector3(-1, -1, 1)));

    Matrix4x4 f = Matrix4x4::Frustum(-1, 1, -0.5f, 0.5f, 1, 100);
    // The top edge is 0.5 at depth 1, so half the vertical angle is atan(0.5). The aspect is 1 /
    // 0.5 = 2.
    EXPECT_TRUE(
        Near(f, Matrix4x4::Perspective(2 * std::atan(0.5f) * engine::Mathf::Rad2Deg, 2, 1, 100), 1e-5f));
}

TEST(Matrix4x4, LookAtPlacesAnObjectFacingItsTarget) {
    Matrix4x4 m = Matrix4x4::LookAt(Vector3(1, 2, 3), Vector3(1, 2, 13), Vector3::up());
    // The target lies straight along +z, which is already forward, so no rotation remains.
    EXPECT_TRUE(Near(m, Matrix4x4::Translate(Vector3(1, 2, 3))));
    Matrix4x4 side = Matrix4x4::LookAt(Vector3::zero(), Vector3(5, 0, 0), Vector3::up());
    EXPECT_TRUE(Near(side.MultiplyVector(Vector3::forward()), Vector3::right()));
    EXPECT_TRUE(Near(side.MultiplyVector(Vector3::up()), Vector3::up()));
    // The camera view matrix built as documented puts the target straight ahead at negative z.
    Matrix4x4 camera = Matrix4x4::LookAt(Vector3(0, 5, -10), Vector3(0, 0, 0), Vector3::up());
    // The inverse brings the target to positive z in front of the camera, and the scale by -1 then
    // flips it to the side a view matrix looks at.
    Matrix4x4 view = Matrix4x4::Scale(Vector3(1, 1, -1)) * camera.inverse();
    Vector3 target = view.MultiplyPoint3x4(Vector3::zero());
    EXPECT_NEAR(target.x, 0.0f, 1e-5f);
    EXPECT_NEAR(target.y, 0.0f, 1e-5f);
    // The distance is sqrt(5^2 + 10^2) = sqrt(125), about 11.18.
    EXPECT_NEAR(target.z, -std::sqrt(125.0f), 1e-4f);
}

// Scenario checks of where the main camera is against an object: inside its mesh, at a distance, in a
// box of the object's own frame.
#include <gtest/gtest.h>

#include "engine/headless/Scenario.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

// Each test moves the one camera around a fixed car and reads the outcome from Run, which gives ""
// when the lines pass and the failure text otherwise.
class ScenarioCameraTest : public testsupport::EngineTest {
  protected:
    ScenarioCameraTest() {
        // A 2 m cube turned a quarter round, its front (+z) facing world +x.
        GameObject* car = GameObject::Create("Car");
        // After this turn the car's local z runs along world x, so a mix-up of the world's and the
        // object's frame shows in the results.
        car->transform()->SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
        GameObject* cab = GameObject::Create("Cab");
        cab->transform()->SetParent(car->transform(), false);
        // The cab's centre is 1 m up, so its cube spans x 9 to 11, y 0 to 2 and z -1 to 1 in the
        // world.
        cab->transform()->SetLocalPosition({0, 1, 0});
        cab->transform()->SetLocalScale({2, 2, 2});
        cab->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::Cube());
        cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        Frames(1);
    }
    std::string Run(const std::string& lines) {
        Scenario s = Scenario::Parse(lines, "t.scenario");
        return s.RunDue(e) ? "" : s.failure();
    }
    GameObject* cam = nullptr;
};

TEST_F(ScenarioCameraTest, TheCameraIsCheckedInTheObjectsOwnFrame) {
    cam->transform()->SetPosition({4, 3, 0});  // 6 m behind the car and 3 m up
    // The world offset (-6,3,0) is (0,3,-6) in the car's frame, inside the box from (-1,2,-7) to
    // (1,4,-5). The distance is sqrt(36+9), about 6.71.
    EXPECT_EQ(Run("0 expect camera Car box -1 2 -7 1 4 -5\n"), "");
    EXPECT_EQ(Run("0 expect camera Car distance 6.5 7\n"), "");
    EXPECT_EQ(Run("0 expect camera Car box -1 2 5 1 4 7\n"),
              "t.scenario:1: check failed: 0 expect camera Car box -1 2 5 1 4 7 (the camera is at (0.00, 3.00, "
              "-6.00) in its frame)");
    EXPECT_NE(Run("0 expect camera Car distance 1 2\n").find("the camera is 6.7"), std::string::npos);
    EXPECT_NE(Run("0 expect camera Car/Cab inside\n").find("in its frame"), std::string::npos);
    // This is 0.5 m from the cab's centre on each axis, within its half size of 1 m.
    cam->transform()->SetPosition({10.5f, 1.5f, 0.5f});
    EXPECT_EQ(Run("0 expect camera Car/Cab inside\n"), "");
    // The mesh belongs to the child Cab; the check does not search children, so Car itself has
    // none.
    EXPECT_NE(Run("0 expect camera Car inside\n").find("no mesh"), std::string::npos);
    EXPECT_NE(Run("0 expect camera Nothing inside\n").find("no object at that path"), std::string::npos);
    // A disabled camera does not count as the main camera, even with the tag still set.
    cam->GetComponent<Camera>()->SetEnabled(false);
    EXPECT_NE(Run("0 expect camera Car distance 0 100\n").find("no main camera"), std::string::npos);
}

TEST(ScenarioCameraLines, MalformedCameraChecksAreRefusedWhenRead) {
    // A box takes six numbers and a distance two; too few, words in their place or a surplus word
    // are refused.
    for (const char* bad : {"0 expect camera Car\n", "0 expect camera Car near\n", "0 expect camera Car distance 1\n",
                            "0 expect camera Car distance a b\n", "0 expect camera Car box 0 0 0 1 1\n",
                            "0 expect camera Car inside now\n"})
        EXPECT_THROW(Scenario::Parse(bad, "bad.scenario"), ScenarioError) << bad;
}

}  // namespace

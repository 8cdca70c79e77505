/*
 * Drives a test car on a slab of one friction preset and checks which skid marks the generator
 * lays, in which sub-mesh, and how many it keeps. Build wires two hooks into the generator that
 * read the fixture's fields, so a test steers the answers through surface and counts the questions
 * through the counters. The tests then hold the throttle for some seconds and read the section
 * count and mesh. Sub-mesh 0 belongs to the default material, and the game's own materials follow
 * from 1.
 */
#include "engine/vehicle/SkidmarkGenerator.h"

#include <gtest/gtest.h>

#include "content/testtrack/TestTrack.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class SkidTest : public testsupport::EngineTest {
  protected:
    VehicleController* car = nullptr;
    SkidmarkGenerator* skids = nullptr;
    int materialCalls = 0, indexCalls = 0;
    // The hook reads this on each call, so a test may change it at any time.
    int surface = 1;  // what the surface hook answers
    std::vector<MaterialPtr> surfaces{std::make_shared<Material>("Mud"), std::make_shared<Material>("Snow")};

    // The hooks and maxMarks are set between BeginConstruction and EndConstruction, so they are in
    // place when the generator starts and asks for its materials. The last wait lets the car
    // settle and the engine run before a test begins.
    void Build(FrictionPreset ground, int maxMarks = 1024) {
        content::BuildSlab(-50, 50, -50, 300);
        Engine::Current().BeginConstruction();
        GameObject* g = content::BuildTestCar("Scout", {}, Quaternion::identity());
        skids = g->AddComponent<SkidmarkGenerator>();
        skids->maxMarks = maxMarks;
        skids->materialsHook = [this] {
            ++materialCalls;
            return surfaces;
        };
        skids->surfaceIndexHook = [this](const WheelController&) {
            ++indexCalls;
            return surface;
        };
        Engine::Current().EndConstruction();
        car = g->GetComponent<VehicleController>();
        content::SetSurface(*car, ground);
        car->engine.Start();
        Seconds(1.5);
    }
    // Triangles of one material.
    std::size_t Triangles(int slot) const { return skids->mesh()->GetTriangles(slot).size() / 3; }
};

}  // namespace

TEST_F(SkidTest, SpinningWheelsLayMarksInTheSurfacesMaterial) {
    Build(FrictionPreset::Ice);
    ASSERT_NE(skids->marksObject(), nullptr);
    EXPECT_EQ(materialCalls, 1);  // asked once, when the generator starts
    // The default material plus the two from the hook.
    ASSERT_EQ(skids->materials().size(), 3u);
    EXPECT_EQ(skids->materials()[2], surfaces[1]);
    EXPECT_EQ(skids->marksObject()->GetComponent<MeshRenderer>()->sharedMaterials().size(), 3u);
    EXPECT_EQ(skids->sectionCount(), 0);

    // Drops calls made while the car settled, so the count below covers only the drive.
    indexCalls = 0;
    car->input.vertical = 1;
    Seconds(2);
    EXPECT_GT(skids->sectionCount(), 8);
    EXPECT_GE(indexCalls, 4);     // asked for the wheels every update while they slide
    EXPECT_GT(Triangles(2), 0u);  // index 1 of the game's list is sub-mesh 2
    EXPECT_EQ(Triangles(0), 0u);
    EXPECT_EQ(Triangles(1), 0u);
    EXPECT_EQ(materialCalls, 1);
}

TEST_F(SkidTest, UnknownSurfaceIndexUsesTheDefaultMaterial) {
    // One index below the list and one past its two entries.
    for (int answer : {-1, 7}) {
        SCOPED_TRACE(answer);
        surface = answer;
        Build(FrictionPreset::Ice);
        car->input.vertical = 1;
        Seconds(2);
        EXPECT_GT(Triangles(0), 0u);
        EXPECT_EQ(Triangles(1) + Triangles(2), 0u);
        // The next pass builds a car at the same spot, so this one has to be gone first.
        Destroy(car->gameObject());
        Frames(1);
    }
}

TEST_F(SkidTest, RollingWithGripLeavesNoMarks) {
    Build(FrictionPreset::DryTarmac);
    car->input.vertical = 0.25f;
    Seconds(6);
    EXPECT_GT(car->speedKmh(), 20);
    EXPECT_EQ(skids->sectionCount(), 0);
}

TEST_F(SkidTest, OldSectionsAreReusedAsARing) {
    Build(FrictionPreset::Ice, 16);
    car->input.vertical = 1;
    Seconds(4);
    EXPECT_EQ(skids->sectionCount(), 16);
    // Four vertices for each of the 16 sections: 16 * 4 = 64.
    EXPECT_EQ(skids->mesh()->vertexCount(), 64);
    std::size_t quads = 0;
    // Two triangles make a quad, summed over all three sub-meshes. A full ring can show at most
    // one quad per section.
    for (int s = 0; s < 3; ++s) quads += Triangles(s) / 2;
    EXPECT_LE(quads, 16u);
    EXPECT_GT(quads, 8u);
}

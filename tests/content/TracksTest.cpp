// Tyre tracks in the maps: the car's wheels lay tracks on the ground in the colour of the surface,
// spaced along the way, none while it stands; in the garage nothing is laid.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/Skidmarks.h"
#include "game/terrain/SkidmarksManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

// Loads a scene with its car, drives it with the same arrow key a player holds, and then reads the
// marks straight out of the shared Skidmarks buffer. The count taken before the drive separates
// marks left while the car settles from those laid on the way. The garage test needs no drive, as
// it only looks at the switch on the car's own manager.
class MapTracksTest : public testsupport::EngineTest {
  protected:
    MapTracksTest() {
        // The store sits in a temporary folder, so neither saved progress nor an earlier test
        // decides which car is loaded.
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
    }
    GameObject* OpenWithCar(const std::string& scene) {
        e.LoadSceneAsync(scene, true);
        Seconds(2.5);
        EXPECT_EQ(e.activeScene() ? e.activeScene()->name() : "", scene);
        // Null when the scene has no loader, so callers assert on the result before using it.
        return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    }
    testsupport::TempDir dir;
};

TEST_F(MapTracksTest, TheWheelsLayTracksOnTheGroundInTheSurfacesColourAndNoneWhileStanding) {
    GameObject* car = OpenWithCar(SCENES::MAP_02);
    ASSERT_TRUE(car);
    auto* manager = car->GetComponent<SkidmarksManager>();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->Wheels.size(), 4u);
    ASSERT_TRUE(Skidmarks::Instance);
    Seconds(1);
    // Settled at the start, the car lays nothing more.
    const int settled = Skidmarks::Instance->markIndex;
    // A second of standing still must leave the count where it was.
    Seconds(1);
    EXPECT_EQ(Skidmarks::Instance->markIndex, settled);

    auto& input = InputSystem::Current();
    input.KeyDown(KeyCode::UpArrow);
    Seconds(3);
    input.KeyUp(KeyCode::UpArrow);
    const int laid = Skidmarks::Instance->markIndex - settled;
    EXPECT_GT(laid, 40) << "at " << car->GetComponent<Rigidbody>()->velocity().magnitude() << " m/s";

    // Stays all zero if no ground record is named Grass.
    Color32 grass{0, 0, 0, 0};
    for (const auto& g : GroundDetected::Instance->grounds)
        if (g.name == "Grass") grass = g.SkidMarksColor;
    const content::MapGround ground(content::Maps().at(SCENES::MAP_02));
    const auto& ring = Skidmarks::Instance->skidmarks;
    // Slots are addressed by the running count, which holds only while the ring hasn't wrapped
    // round.
    for (int slot = settled; slot < settled + laid; ++slot) {
        const auto& s = ring[std::size_t(slot)];
        EXPECT_EQ(s.Colour, grass) << slot;
        // On the ground, lifted a little along its normal.
        EXPECT_NEAR(s.Pos.y - Skidmarks::GROUND_OFFSET, ground.Height(s.Pos.x, s.Pos.z), 0.1f) << slot;
        // A LastIndex of -1 marks the start of a track, which has no earlier mark to measure from.
        if (s.LastIndex > 0) {
            EXPECT_GE((s.Pos - ring[std::size_t(s.LastIndex)].Pos).magnitude(),
                      Skidmarks::MIN_DISTANCE - 1e-4f);
        }
    }
    // Four tracks, one per wheel.
    int starts = 0;
    // Counts from slot 0 and not from the settled count, because a track may have begun before the
    // drive. A total of four also means that no wheel broke off its track and started another.
    for (int slot = 0; slot < settled + laid; ++slot) starts += ring[std::size_t(slot)].LastIndex == -1;
    EXPECT_EQ(starts, 4);
}

TEST_F(MapTracksTest, TheGarageCarLaysNoTracks) {
    GameObject* car = OpenWithCar(SCENES::MAIN);
    ASSERT_TRUE(car);
    Seconds(0.5);
    auto* manager = car->GetComponent<SkidmarksManager>();
    ASSERT_TRUE(manager);
    EXPECT_FALSE(manager->enskidmark);
}

}  // namespace

// The cars' coil springs follow their wheels: from the mount to the hub, longer as a wheel hangs.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/cars/CarSprings.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

class CarSpringsTest : public testsupport::EngineTest {
  protected:
    // The dir member is built before this body runs, so its path is ready for the prefs file.
    CarSpringsTest() {
        engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
    }
    testsupport::TempDir dir;
};

TEST_F(CarSpringsTest, EachWheelsSpringReachesFromItsMountToItsHubAndStretchesAsTheWheelHangs) {
    e.LoadSceneAsync(SCENES::MAP_02, true);
    ASSERT_TRUE(e.RunUntil(
        [] { return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR &&
                    SceneCarLoader::Instance->LOADED_CAR->activeInHierarchy(); },
        4));
    // Lets the car settle on its wheels, so that the resting lengths are those of loaded springs.
    Seconds(2);
    engine::GameObject* car = SceneCarLoader::Instance->LOADED_CAR;
    auto springs = car->GetComponentsInChildren<content::SuspensionSpring>();
    // Must hold before the loop at the end, which indexes four springs.
    ASSERT_EQ(springs.size(), 4u);
    // Checks each spring's placement and returns the lengths. A hub at y = -0.3 needs its spring
    // at -0.3 with a y scale of 0.3, which takes a coil of unit height from the hub up to local
    // zero. The hub has to be below zero for the length to be positive.
    auto lengths = [&] {
        std::vector<float> out;
        for (auto* s : springs) {
            const engine::Vector3 hub = s->hub->localPosition();
            EXPECT_NEAR(s->transform()->localPosition().y, hub.y, 1e-4f);
            EXPECT_NEAR(s->transform()->localScale().y, -hub.y, 1e-4f);
            out.push_back(s->transform()->localScale().y);
        }
        return out;
    };
    const std::vector<float> resting = lengths();
    // Lifted into the air the wheels hang at full travel: every spring longer than at rest.
    car->transform()->SetPosition(car->transform()->position() + engine::Vector3{0, 3, 0});
    // Long enough for the wheels to drop, yet read while the car is still falling: 3 m takes about
    // 0.8 s under Earth's gravity, and landing would press the springs together again.
    Frames(6);
    const std::vector<float> hanging = lengths();
    // Both lists follow the order of springs, so each index compares a wheel with itself.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_GT(hanging[i], resting[i] + 0.01f) << i;
}

}  // namespace

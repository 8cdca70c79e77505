// The car spawner: the first load, browsing, the stored selection, the spawner's own place, the arcade
// restart and a name without a template.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "content/cars/CarData.h"
#include "engine/physics/Rigidbody.h"
#include "game/controls/CustomInput.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/GUiLoading.h"
#include "game/flow/SceneCarLoader.h"

namespace {

using namespace flowtest;
using engine::GameObject;

// Keeps a list of the cars the spawner announces. The tests compare it with the cars really
// present, since loading and announcing are two separate steps.
class CarSpawnTest : public FlowTest {
  protected:
    CarSpawnTest() {
        ready = SceneCarLoader::Event_OnReadyCar.Subscribe([this](GameObject* car) {
            // An announcement can come without a car, so the pointer is checked before its name is
            // read.
            announced.push_back({car ? car->name : "<none>", e.clock.time});
        });
    }
    struct Announcement {
        std::string car;
        double time;
    };
    std::vector<std::string> CarsInScene() const {
        std::vector<std::string> names;
        // Cars are recognised by their ItemKey. The search includes inactive objects, because a
        // new car stays switched off until it is announced, and it leaves out those already queued
        // for destruction.
        for (ItemKey* k : engine::FindObjectsOfType<ItemKey>(true))
            if (!k->gameObject()->IsDestroyQueued()) names.push_back(k->gameObject()->name);
        return names;
    }
    // Looked up at each call, so it follows the current scene's spawner. It needs an open scene.
    SceneCarLoader& Spawner() const { return *SceneCarLoader::Instance; }

    std::vector<Announcement> announced;
    engine::ScopedConnection ready;
};

TEST_F(CarSpawnTest, AFreshInstallationLoadsTheDefaultCarAfterASecondAndAnnouncesItHalfASecondLater) {
    Open("Main");
    double opened = e.clock.time;
    SceneCarLoader& s = Spawner();
    EXPECT_EQ(s.defaultCarName, content::Cars().defaultCar);
    ASSERT_TRUE(e.RunUntil([&] { return s.LOADED_CAR != nullptr; }, 2));
    // The first load waits for its delay, and one and a half frames of tolerance cover the frame
    // in which it falls due.
    EXPECT_NEAR(e.clock.time - opened, SceneCarLoader::kFirstLoadDelay, 1.5 / 60);
    GameObject* car = s.LOADED_CAR;
    EXPECT_EQ(car->name, s.defaultCarName);
    // Made and placed but switched off until announced; the overlay covers the swap.
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(car->transform()->position(), s.MasterCar_CreatePoint->position());
    EXPECT_TRUE(GUiLoading::Instance->en);
    // The main scene is a garage, and both the controls and the player car must have been told so
    // before the car is switched on.
    EXPECT_TRUE(car->GetComponent<CustomInput>()->isGarage);
    EXPECT_EQ(car->GetComponent<CarPlayer>()->GAME_TYPE, Vardo::GAME_TYPE::GARAGE);

    ASSERT_TRUE(e.RunUntil([&] { return !announced.empty(); }, 1));
    EXPECT_EQ(announced[0].car, s.defaultCarName);
    // The two delays add up: one second until the car is made, then half a second until it is
    // announced.
    EXPECT_NEAR(announced[0].time - opened, SceneCarLoader::kFirstLoadDelay + SceneCarLoader::kAnnounceDelay,
                1.5 / 60);
    EXPECT_TRUE(car->activeInHierarchy());
    EXPECT_EQ(SceneCarLoader::GetCarKey(), car->GetComponent<ItemKey>()->Key);
    EXPECT_EQ(s.GetCarTextureName(), s.defaultCarName + ".png");
    EXPECT_TRUE(ConsoleHas("Ready car " + s.defaultCarName));
}

TEST_F(CarSpawnTest, BrowsingThreeCarsAnnouncesEachAndKeepsTheLast) {
    Open("Main");
    ASSERT_TRUE(e.RunUntil([&] { return !announced.empty(); }, 3));
    // Drops the default car's announcement, so the count below covers the browsed cars only.
    announced.clear();
    const std::vector<std::string> browse = {"UAZ_315195_Hunter_2012", "Zil_Truck_2015",
                                             "Jeep_Grand_Cherokee_1998"};
    for (const std::string& name : browse) {
        Spawner().LoadCar(name);
        // A little longer than the half-second announcement delay, so each car is announced before
        // the next one replaces it.
        Seconds(0.6);
    }
    ASSERT_EQ(announced.size(), 3u);
    for (std::size_t i = 0; i < browse.size(); ++i) EXPECT_EQ(announced[i].car, browse[i]);
    // Gives the replaced cars a frame to be gone before the scene is searched.
    Frames(1);
    EXPECT_EQ(CarsInScene(), std::vector<std::string>{"Jeep_Grand_Cherokee_1998"});
    EXPECT_EQ(Spawner().currentSelect, "Jeep_Grand_Cherokee_1998");

    // Leaving the list without a choice brings back the stored selection.
    DB::SetSelectedCar("Mahindra_Thar_2010");
    // The spawner reads the selection just stored and loads that car, although the browsing ended
    // on another one.
    Spawner().EscCarPreview();
    Seconds(0.6);
    EXPECT_EQ(announced.back().car, "Mahindra_Thar_2010");
    EXPECT_EQ(CarsInScene(), std::vector<std::string>{"Mahindra_Thar_2010"});

    // Choosing stores the car on show.
    Spawner().LoadCar("International_Scout_II_1976");
    // Called straight after the load, without waiting for the announcement: the choice follows the
    // car last asked for.
    Spawner().SaveSelectionCar();
    EXPECT_EQ(DB::GetSelectedCar(), "International_Scout_II_1976");
}

TEST_F(CarSpawnTest, ACarWithoutATemplateLeavesNoCarAndNoAnnouncement) {
    Open("Main");
    ASSERT_TRUE(e.RunUntil([&] { return !announced.empty(); }, 3));
    announced.clear();
    // The old car is removed even though no new one can be made, so the scene ends up empty
    // instead of keeping the previous car.
    Spawner().LoadCar("Trabant_601");
    Seconds(2);
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(Spawner().LOADED_CAR);
    EXPECT_TRUE(CarsInScene().empty());
    EXPECT_EQ(SceneCarLoader::GetCarKey(), "");
    // The overlay has to go away on this path too, or it would stay over the screen for an
    // announcement that does not come.
    EXPECT_FALSE(GUiLoading::Instance->en);
    EXPECT_TRUE(ConsoleHas("No car template CARS/Trabant_601"));
    // Re-announcing without a car hands out nothing.
    Spawner().FakeReadyEvent();
    // The event is still raised, with a null car, so a subscriber has to check the pointer.
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].car, "<none>");
}

TEST_F(CarSpawnTest, SubscribersHearTheCarInTheOrderTheySubscribed) {
    std::vector<int> order;
    engine::ScopedConnection a =
        SceneCarLoader::Event_OnReadyCar.Subscribe([&](GameObject*) { order.push_back(1); });
    engine::ScopedConnection b =
        SceneCarLoader::Event_OnReadyCar.Subscribe([&](GameObject*) { order.push_back(2); });
    Open(SCENES::MAP_02);
    ASSERT_TRUE(e.RunUntil([&] { return !announced.empty(); }, 3));
    // The second round of calls. The order is checked without running a frame, as the repeated
    // announcement is raised at once.
    Spawner().FakeReadyEvent();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(announced.size(), 2u);
    EXPECT_EQ(Spawner().LOADED_CAR->GetComponent<CarPlayer>()->GAME_TYPE, Vardo::GAME_TYPE::MAP);
    EXPECT_FALSE(Spawner().LOADED_CAR->GetComponent<CustomInput>()->isGarage);
}

TEST_F(CarSpawnTest, TheStoredStartPointMovesTheSpawnerExceptOnTheFirstOpen) {
    DB::SetPosition({{5, 1, -3}, {0, 90, 0}, {1, 1, 1}}, "CarStartPoint");
    Open(SCENES::MAP_02);
    engine::Vector3 placed = Spawner().transform()->position();
    // The first call uses up the first open and leaves the spawner where the scene put it; the
    // same call made again applies the stored place.
    Spawner().SetTransform();
    EXPECT_EQ(Spawner().transform()->position(), placed);
    EXPECT_FALSE(DB::IsFirstOpen());  // the first open was used up

    Spawner().SetTransform();
    EXPECT_EQ(Spawner().transform()->position(), (engine::Vector3{5, 1, -3}));
    EXPECT_NEAR(Spawner().transform()->eulerAngles().y, 90, 1e-3);
    // The creation point below it moves along, so the car is made there.
    ASSERT_TRUE(e.RunUntil([&] { return Spawner().LOADED_CAR != nullptr; }, 2));
    // The spawner was moved before the first load came due, so the car is made at the new place
    // and needs no move afterwards.
    EXPECT_NEAR((Spawner().LOADED_CAR->transform()->position() - engine::Vector3{5, 1, -3}).magnitude(), 0,
                1e-4);
}

TEST_F(CarSpawnTest, TheArcadeRestartPutsAFrozenCarBackAndReleasesIt) {
    Open(SCENES::MAP_02);
    ASSERT_TRUE(e.RunUntil([&] { return !announced.empty(); }, 3));
    GameObject* car = Spawner().LOADED_CAR;
    auto* body = car->GetComponent<engine::Rigidbody>();
    car->transform()->SetPosition({40, 3, 12});
    // A frozen body, as a pause or a finish leaves it. The restart has to release it as well as
    // move it, or the car could not drive off.
    body->SetIsKinematic(true);
    Spawner().ArcadeRestartPosition();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(car->transform()->position(), Spawner().MasterCar_CreatePoint->position());
}

}  // namespace

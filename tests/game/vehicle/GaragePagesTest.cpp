// The garage's tuning and wheels pages on the displayed car, and as the garage scene builds them.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/data/Sfx.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/TuningRig.h"
#include "game/vehicle/TuningSlider.h"
#include "game/vehicle/TuningSystem.h"
#include "game/vehicle/WheelItem.h"
#include "game/vehicle/WheelSelectPanel.h"
#include "game/vehicle/WheelSetSystem.h"

namespace tuningtest {
namespace {

// Follows a choice from a page's control through the page to the displayed car, and from the car
// into the stored preferences. This fixture assembles the car, the sounds and the pages by hand,
// while the scene fixture further down opens the real garage and presses its buttons. The pages
// find their car through SceneCarLoader's LOADED_CAR, so it has to be set before a page is
// switched on. A change reaches the car while the page is open, but the stored record is expected
// only after the page closes.
class GaragePagesTest : public CarRig {
  protected:
    GaragePagesTest() {
        e.BeginConstruction();
        GameObject* g = GameObject::Create("Sfx");
        auto* sfx = g->AddComponent<Sfx>();
        for (Vardo::Sfx name : {Vardo::Sfx::BUTTON2, Vardo::Sfx::CHANGE_WHEEL, Vardo::Sfx::CHANGE_RIM}) {
            auto* src = g->AddComponent<SfxSource>();
            src->SfxName = name;
            src->AudioSfx = g->AddComponent<AudioSource>();
            // A source that played by itself on start would make Heard true before anything was
            // clicked.
            src->AudioSfx->playOnAwake = false;
            // Heard is true only while the clip plays, so a test has to ask within 0.3 seconds of
            // the sound's start.
            src->AudioSfx->clip = AudioClip::Create("sfx", 0.3f);
            sfx->SfxSources.emplace_back(src);
            sounds[int(name)] = src->AudioSfx.get();
        }
        loader = GameObject::Create("CarSpawner")->AddComponent<SceneCarLoader>();
        // Disabled, the loader serves as the holder of LOADED_CAR, which is filled with the rig's
        // own car below.
        loader->SetEnabled(false);
        e.EndConstruction();
        BuildCar(false);
        e.BeginConstruction();
        set = car->AddComponent<WheelSetSystem>();
        for (int i = 0; i < 3; ++i) {
            set->WheelList.push_back({std::make_shared<Mesh>(), std::make_shared<Material>(), nullptr});
            set->RimList.push_back({std::make_shared<Mesh>(), std::make_shared<Material>(), nullptr});
        }
        // Neither default is 0, so a later reset to index 0 can be told apart from a car that was
        // left alone. Three entries in each list make 0 to 2 the valid indices.
        set->DefaultWheelIndex = 2;
        set->DefaultRimIndex = 1;
        // Switched on after the lists and defaults are filled, so the wheel set starts with
        // complete data.
        car->SetActive(true);
        e.EndConstruction();
        loader->LOADED_CAR = car;
        Frames(2);
    }
    bool Heard(Vardo::Sfx name) { return sounds[int(name)]->isPlaying(); }

    SceneCarLoader* loader = nullptr;
    WheelSetSystem* set = nullptr;
    // Indexed by the sound's enum value. Only the three sounds created above have an entry, so
    // Heard must not be asked about others.
    AudioSource* sounds[16] = {};
};

TEST_F(GaragePagesTest, TheTuningPageShowsTheCarAndItsDefaultsAreStoredWhenThePageCloses) {
    // This and the rear pressure are moved off their defaults before the page opens, so the
    // sliders can match them only by reading the car.
    builder->wheelResizer.scaleRange = 0.6f;
    pressure->RearPressure = 0.8f;
    e.BeginConstruction();
    GameObject* page = GameObject::Create("TuningPage");
    // The page stays off while it is wired up, because it reads the car into its sliders when it
    // is switched on.
    page->SetActive(false);
    auto* tuning = page->AddComponent<TuningSystem>();
    std::vector<TuningSlider*> sliders;
    for (int i = 0; i < 6; ++i) {
        GameObject* g = GameObject::Create("Slider");
        g->transform()->SetParent(page->transform());
        auto* ts = g->AddComponent<TuningSlider>();
        ts->slider = g->AddComponent<UISlider>();
        sliders.push_back(ts);
    }
    tuning->SLD_Wsize = sliders[0];
    tuning->SLD_Woffset = sliders[1];
    tuning->SLD_Slength = sliders[2];
    tuning->SLD_Sforce = sliders[3];
    tuning->Tyre_FrontPressure = sliders[4];
    tuning->Tyre_RearPressure = sliders[5];
    // The page's binding: each slider's change reaches its update.
    void (TuningSystem::*updates[6])() = {
        &TuningSystem::UpdateWheelSize,     &TuningSystem::UpdateWheelOffset,
        &TuningSystem::UpdateSpringLong,    &TuningSystem::UpdateSpringForce,
        &TuningSystem::UpdateFrontPressure, &TuningSystem::UpdateRearPressure};
    // The updates stand in the same order as the sliders assigned above; a swap would make a
    // slider drive the wrong setting. Each closure keeps its own copy of the method pointer.
    for (int i = 0; i < 6; ++i)
        sliders[std::size_t(i)]->slider->onChange.push_back([tuning, fn = updates[i]] { (tuning->*fn)(); });
    e.EndConstruction();
    page->SetActive(true);
    EXPECT_EQ(tuning->carBuilder.get(), builder);
    EXPECT_FLOAT_EQ(sliders[0]->sVal(), 0.6f);
    EXPECT_FLOAT_EQ(sliders[1]->sVal(), 1);
    EXPECT_FLOAT_EQ(sliders[2]->sVal(), 0.2f);
    EXPECT_FLOAT_EQ(sliders[5]->sVal(), 0.8f);

    // A slider moved: the car follows in its next frame, nothing is stored yet.
    sliders[2]->slider->SetValue(0.9f);
    // The setting changes at once, whereas the wheel's spring takes it over in the next frame.
    EXPECT_FLOAT_EQ(builder->springSetting.springLong, 0.9f);
    Frames(1);
    // A setting of 0.9 stretches the spring to 1.4 times its built length.
    EXPECT_FLOAT_EQ(wheels[0].wc->spring.maxLength, kSpringLength * 1.4f);
    EXPECT_FALSE(PlayerPrefs::HasKey(Data::TUNING_KEY + "RIG"));

    tuning->SetDefaults();
    EXPECT_TRUE(Heard(Vardo::Sfx::BUTTON2));
    EXPECT_FLOAT_EQ(builder->wheelResizer.scaleRange, 0);
    EXPECT_FLOAT_EQ(builder->springSetting.springLong, 0.2f);
    EXPECT_FLOAT_EQ(pressure->RearPressure, 0.5f);
    // Closing the page saves the car's tuning.
    page->SetActive(false);
    builder->SaveTuningData();
    Data::TuningData t = DB::Read_TuningData("RIG");
    // The page opened with a size of 0.6 and a rear pressure of 0.8, so the 0 here and the 0.5
    // below show that the reset values were stored and not the old ones.
    EXPECT_FLOAT_EQ(t.WheelSize, 0);
    EXPECT_FLOAT_EQ(t.WheelOffset, 1);
    EXPECT_FLOAT_EQ(t.SuspansionLength, 0.2f);
    EXPECT_FLOAT_EQ(t.SuspansionForce, 0.2f);
    EXPECT_FLOAT_EQ(t.WheelFrontPressure, 0.5f);
    EXPECT_FLOAT_EQ(t.WHeelRearPressure, 0.5f);
}

TEST_F(GaragePagesTest, TheWheelsPageShowsChoicesWithTheirSoundsAndStoresThemWhenItCloses) {
    e.BeginConstruction();
    GameObject* page = GameObject::Create("WheelsPage");
    page->SetActive(false);
    auto* panel = page->AddComponent<WheelSelectPanel>();
    GameObject* entry = GameObject::Create("Tyre1");
    entry->transform()->SetParent(page->transform());
    auto* item = entry->AddComponent<WheelItem>();
    item->ItemIndex = 1;
    item->rect = entry->AddComponent<UISprite>();
    // The entry passes on its index and the panel does the rest, as the tyre is changed by the
    // panel and not by the entry.
    item->onClick.push_back([panel, item] { panel->OnSelectTire(item->ItemIndex); });
    e.EndConstruction();
    page->SetActive(true);
    EXPECT_EQ(panel->ActiveCar.get(), car);

    item->OnClick();
    EXPECT_EQ(item->rect->color, Color::red());
    // The click colours the entry at once, but the tyre changes later: after 0.2 seconds it is
    // still the old one, and after 0.3 the new one is on and the colour is back to white.
    Seconds(0.2);
    EXPECT_EQ(set->DefaultWheelIndex, 2);
    Seconds(0.1);
    EXPECT_EQ(item->rect->color, Color::white());
    EXPECT_EQ(set->DefaultWheelIndex, 1);
    EXPECT_TRUE(Heard(Vardo::Sfx::CHANGE_WHEEL));
    EXPECT_FALSE(Heard(Vardo::Sfx::CHANGE_RIM));

    // Resets both lists to their first entry, not to the 2 and 1 the car was built with.
    panel->SetDefault();
    EXPECT_TRUE(Heard(Vardo::Sfx::CHANGE_RIM));
    EXPECT_EQ(set->DefaultWheelIndex, 0);
    EXPECT_EQ(set->DefaultRimIndex, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(Data::WHEELSET + "RIG"));
    page->SetActive(false);
    // The 2 and 1 passed in differ from the expected zeros, so a read that merely handed them back
    // would fail.
    Data::WheelSetData stored = DB::Read_WheelData("RIG", 2, 1);
    EXPECT_EQ(stored.WheelIndex, 0);
    EXPECT_EQ(stored.RimIndex, 0);
}

}  // namespace
}  // namespace tuningtest

// The pages as the garage scene builds them.
namespace {

using namespace engine;

// Opens the real garage with preferences in a directory of its own, so that no test sees choices
// stored by another.
class GarageSceneTest : public testsupport::EngineTest {
  protected:
    GarageSceneTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
        // The load is asynchronous, hence the wait for an active car. The preferences are opened
        // and the content registered before it, so both are ready when the scene starts.
        e.LoadSceneAsync(SCENES::MAIN, true);
        EXPECT_TRUE(e.RunUntil(
            [] {
                return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR &&
                       SceneCarLoader::Instance->LOADED_CAR->activeInHierarchy();
            },
            4));
        Frames(2);
    }
    // The destructor's body runs before the members are destroyed, so the database is closed while
    // its directory object still exists.
    ~GarageSceneTest() override { PlayerPrefs::Close(); }
    // Reports a missing object by its path but still returns null, so callers either check the
    // result or rely on the object being there.
    GameObject* At(const std::string& path) {
        GameObject* g = e.FindByPath("UI Root/" + path);
        EXPECT_TRUE(g) << path;
        return g;
    }
    // Runs the button's click handlers directly, without a pointer or a hit test.
    void Tap(const std::string& path) {
        if (GameObject* g = At(path)) Execute(g->GetComponent<UIButton>()->onClick);
    }
    std::string Key() const { return SceneCarLoader::GetCarKey(); }
    testsupport::TempDir dir;
};

TEST_F(GarageSceneTest, TheTuningPageStepsASliderIntoTheCarAndStoresItOnClose) {
    GameObject* page = At("TuningPage");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->activeSelf());
    Tap("BottomBar/Tuning");
    ASSERT_TRUE(page->activeSelf());
    auto* size = At("TuningPage/WheelSize")->GetComponent<TuningSlider>();
    EXPECT_FLOAT_EQ(size->sVal(), 0);
    EXPECT_EQ(size->infoLB->text(), "Wheel size");
    // Two steps of 0.05 take the slider from 0 to 0.1, which its label shows with two decimals.
    Tap("TuningPage/WheelSize/Next");
    Tap("TuningPage/WheelSize/Next");
    EXPECT_FLOAT_EQ(size->sVal(), 0.1f);
    EXPECT_EQ(size->valueLB->text(), "0.10");
    auto* builder = SceneCarLoader::Instance->LOADED_CAR->GetComponent<CarBuilder>();
    EXPECT_FLOAT_EQ(builder->wheelResizer.scaleRange, 0.1f);
    EXPECT_FALSE(PlayerPrefs::HasKey(Data::TUNING_KEY + Key()));
    // Closing the page stores the tuning.
    Tap("TuningPage/Close");
    EXPECT_FALSE(page->activeSelf());
    EXPECT_FLOAT_EQ(DB::Read_TuningData(Key()).WheelSize, 0.1f);
}

TEST_F(GarageSceneTest, TheWheelsPageListsTheChoicesAndStoresThePickOnClose) {
    Tap("BottomBar/Wheels");
    GameObject* rims = At("WheelsPage/Rims/Scroll/Grid");
    ASSERT_TRUE(rims);
    // Asserted before the third entry is fetched, as GetChild(2) needs all three to exist.
    ASSERT_EQ(rims->transform()->childCount(), 3u);
    auto* beadlock = rims->transform()->GetChild(2)->gameObject()->GetComponent<WheelItem>();
    beadlock->OnClick();
    // The pick takes effect a moment after the click, so closing the page at once could store the
    // old rim.
    Seconds(0.3);
    auto* set = SceneCarLoader::Instance->LOADED_CAR->GetComponent<WheelSetSystem>();
    EXPECT_EQ(set->DefaultRimIndex, 2);
    Tap("WheelsPage/Close");
    EXPECT_FALSE(At("WheelsPage")->activeSelf());
    // -1 is not a rim's index, so the 2 has to come from the stored record.
    EXPECT_EQ(DB::Read_WheelData(Key(), -1, -1).RimIndex, 2);
}

}  // namespace

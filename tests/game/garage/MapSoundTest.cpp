// The map's sound follows the drive: silent on a pause, a game over and the finish, back on continue
// and the next level with the stored volumes, the quick settings' volumes taken at once, and muffled
// in the first-person view.
#include <gtest/gtest.h>

#include "engine/ui/UICamera.h"
#include "game/data/DB.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SCENES.h"
#include "game/garage/MainSetting.h"
#include "game/garage/MiniSettingPanel.h"

using namespace engine;

namespace {

class MapSoundTest : public flowtest::FlowTest {
protected:
    AudioMixerPtr mixer;
    void SetUp() override {
        Data::GameSetting s = DB::Read_Setting();
        s.sfxSound = 1;
        s.carSound = 0;
        DB::Save_Setting(s);
        Open(SCENES::MAP_02);
        Frames(2);
        ASSERT_TRUE(UICamera::Tap(At("UI Root/Tutorial/Close")));
        auto* sound = e.FindObjectOfType<SoundSetting>();
        ASSERT_TRUE(sound);
        mixer = sound->Master;
        ASSERT_TRUE(mixer);
    }
    float Db(const std::string& p) {
        float v = 1;
        EXPECT_TRUE(mixer->GetFloat(p, v)) << p;
        return v;
    }
};

TEST_F(MapSoundTest, SilentWhileTheDriveIsHeldUpAndBackWithTheStoredVolumes) {
    EXPECT_EQ(Db("Master"), 0);
    EXPECT_EQ(Db("Sfx"), 0);
    EXPECT_EQ(Db("Car"), -80);
    GameEventManager::Instance->On_Pause();
    EXPECT_EQ(Db("Master"), -80);
    // Volumes changed meanwhile are the ones that come back.
    Data::GameSetting s = DB::Read_Setting();
    s.sfxSound = 0.5f;
    DB::Save_Setting(s);
    GameEventManager::Instance->On_Continue();
    EXPECT_EQ(Db("Master"), 0);
    EXPECT_EQ(Db("Sfx"), -20);
    GameEventManager::onGameOver();
    EXPECT_EQ(Db("Master"), -80);
    GameEventManager::onNextLevel();
    EXPECT_EQ(Db("Master"), 0);
    OnFinishTrigger::finishTrigger(Vardo::GameMode::HILLCLIMBING);
    EXPECT_EQ(Db("Master"), -80);
}

TEST_F(MapSoundTest, TheQuickSettingsVolumesAreHeardAtOnce) {
    Data::GameSetting s = DB::Read_Setting();
    s.carSound = 1;
    ASSERT_TRUE(MiniSettingPanel::Instance);
    MiniSettingPanel::Instance->SetMiniSetting(s);
    EXPECT_EQ(Db("Car"), 0);
}

TEST_F(MapSoundTest, TheCabViewMuffledAndTheOthersOpen) {
    // The Camera button goes chase, orbit, first person, and round to chase.
    ASSERT_TRUE(UICamera::Tap(At("UI Root/HudButtons/Bar/Camera")));
    Frames(2);
    ASSERT_TRUE(UICamera::Tap(At("UI Root/HudButtons/Bar/Camera")));
    Frames(2);
    EXPECT_EQ(Db("lowPassFrequency"), 2652);
    ASSERT_TRUE(UICamera::Tap(At("UI Root/HudButtons/Bar/Camera")));
    Frames(2);
    EXPECT_EQ(Db("lowPassFrequency"), 22000);
}

}  // namespace

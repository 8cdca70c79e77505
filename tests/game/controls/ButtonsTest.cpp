// The in-drive button bar and the view switcher it drives.
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/cameras/Cameras.h"
#include "game/controls/Buttons.h"
#include "game/data/Sfx.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Drives a Buttons component by calling its handlers, raising game events and pressing the C key,
// then checks the bar's visibility, the click sound and the selected view. The fixture hangs the
// bar object under the object that carries Buttons, so hiding the bar leaves the component active
// and able to show it again. Views are picked by Cameras and pass through PlayerPrefs, which each
// test opens on a fresh temporary directory.
class ButtonsTest : public testsupport::EngineTest {
  protected:
    ButtonsTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        GameObject* sfx = GameObject::Create("Sfx");
        auto* player = sfx->AddComponent<Sfx>();
        GameObject* s = GameObject::Create("Button3");
        auto* source = s->AddComponent<SfxSource>();
        // The presses are heard through this entry: Sfx holds the source under BUTTON3, and
        // Clicked watches the AudioSource attached to it.
        source->SfxName = Vardo::Sfx::BUTTON3;
        click = s->AddComponent<AudioSource>();
        click->clip = AudioClip::Create("click", 1.0f);
        source->AudioSfx = click;
        player->SfxSources.push_back(source);

        GameObject* bar = GameObject::Create("HudButtons");
        buttonsObject = GameObject::Create("Bar");
        buttonsObject->transform()->SetParent(bar->transform());
        buttons = bar->AddComponent<Buttons>();
        buttons->buttonsObject = buttonsObject;
        // The tests raise events and call handlers straight away, so the new components get a
        // frame to start up first.
        Frames(1);
    }
    // This body runs before the members are destroyed, so the store is closed while its directory
    // still exists.
    ~ButtonsTest() override { PlayerPrefs::Close(); }
    // Whether the click sounded since the last check.
    bool Clicked() {
        bool playing = click->isPlaying();
        // Without the stop, a clip still sounding from one press would satisfy the check for the
        // next.
        click->Stop();
        return playing;
    }

    testsupport::TempDir dir;
    AudioSource* click = nullptr;
    GameObject* buttonsObject = nullptr;
    Buttons* buttons = nullptr;
};

TEST_F(ButtonsTest, PauseAndSettingsAskTheEventManager) {
    GameObject::Create("GameEventManager")->AddComponent<GameEventManager>();
    Frames(1);
    int paused = 0, settings = 0;
    auto a = GameEventManager::onPause.Subscribe([&] { ++paused; });
    auto b = GameEventManager::onSetting.Subscribe([&] { ++settings; });
    buttons->PauseButton();
    EXPECT_TRUE(Clicked());
    EXPECT_EQ(paused, 1);
    EXPECT_FALSE(buttonsObject->activeSelf());
    // Brings the bar back between the two presses; otherwise the hidden bar checked after
    // SettingButton could be left over from the pause.
    GameEventManager::Instance->On_Continue();
    EXPECT_TRUE(buttonsObject->activeSelf());
    buttons->SettingButton();
    EXPECT_TRUE(Clicked());
    EXPECT_EQ(settings, 1);
    EXPECT_FALSE(buttonsObject->activeSelf());
    // The events are static and outlive the test, while the callbacks refer to its local counters,
    // so they are disconnected before those counters go.
    a.Disconnect();
    b.Disconnect();
}

TEST_F(ButtonsTest, TheBarHidesAtTheEndOfAnEventAndComesBackOnContinue) {
    // The events are raised directly, with no GameEventManager object in the scene, so the bar has
    // to react to the events themselves.
    const std::pair<const char*, std::function<void()>> hiders[] = {
        {"game over", [] { GameEventManager::onGameOver.Raise(); }},
        {"finish", [] { OnFinishTrigger::finishTrigger.Raise(Vardo::GameMode::HILLCLIMBING); }},
        {"pause", [] { GameEventManager::onPause.Raise(); }},
        {"settings", [] { GameEventManager::onSetting.Raise(); }},
    };
    for (auto& [what, raise] : hiders) {
        raise();
        EXPECT_FALSE(buttonsObject->activeSelf()) << what;
        GameEventManager::onContinue.Raise();
        EXPECT_TRUE(buttonsObject->activeSelf()) << what;
    }
}

TEST_F(ButtonsTest, RespawnPutsTheLoadedCarBackAndIsHarmlessWithoutOne) {
    buttons->ReSpawnButton();  // no spawner at all
    EXPECT_TRUE(Clicked());
    auto* loader = GameObject::Create("CarLoader")->AddComponent<SceneCarLoader>();
    // Disabled before any frame runs, so the loader only serves to hold LOADED_CAR.
    loader->SetEnabled(false);
    GameObject* car = GameObject::Create("Car");
    loader->LOADED_CAR = car;
    buttons->ReSpawnButton();  // a car without a CarPlayer
    EXPECT_TRUE(Clicked());

    car->AddComponent<CarPlayer>();
    Frames(1);
    int respawned = 0;
    auto sub = CarPlayer::OnRespawn.Subscribe([&] { ++respawned; });
    buttons->ReSpawnButton();
    EXPECT_EQ(respawned, 1);
    sub.Disconnect();
}

TEST_F(ButtonsTest, TheCameraButtonCyclesTheViewsAndStoresEach) {
    // The rigs are wired inside the construction block so that Cameras finds its references in
    // place when it starts.
    e.BeginConstruction();
    GameObject* rigs = GameObject::Create("Cameras");
    auto* cams = rigs->AddComponent<Cameras>();
    cams->cameraEnum = Cameras::cameras::RACINGCAM;
    GameObject* orbit = GameObject::Create("FreeCam");
    GameObject* chase = GameObject::Create("RacingCam");
    GameObject* cab = GameObject::Create("FpsCam");
    auto* fps = cab->AddComponent<CameraRigiBody>();
    GameObject* lens = GameObject::Create("Lens");
    fps->cameraobje = lens->AddComponent<Buttons>();  // any component that can be switched
    cams->freeCam = orbit;
    cams->RacingCam = chase;
    cams->fpsCam = fps;
    e.EndConstruction();
    Frames(1);
    std::vector<bool> fpsEvents;
    auto sub = CameraRigiBody::OnCamera.Subscribe([&](bool on) { fpsEvents.push_back(on); });

    // The scene's default view until a car is announced; no view stored yet.
    SceneCarLoader::Event_OnReadyCar.Raise(nullptr);
    // The view is checked after a short wait, not straight after the event, so the switch may take
    // a few frames.
    Seconds(0.3);
    EXPECT_TRUE(chase->activeSelf());
    EXPECT_FALSE(orbit->activeSelf());
    EXPECT_FALSE(fps->active);

    struct Step {
        Cameras::cameras view;
        bool orbit, chase, fps;
    };
    // The cycle starts from RACINGCAM, so three presses go through FREECAM and FPSCAM and end
    // where they began. Each row has exactly one rig on.
    const Step steps[] = {{Cameras::cameras::FREECAM, true, false, false},
                          {Cameras::cameras::FPSCAM, false, false, true},
                          {Cameras::cameras::RACINGCAM, false, true, false}};
    for (const Step& s : steps) {
        buttons->CamButton();
        EXPECT_TRUE(Clicked());
        EXPECT_EQ(cams->cameraEnum, s.view);
        EXPECT_EQ(orbit->activeSelf(), s.orbit);
        EXPECT_EQ(chase->activeSelf(), s.chase);
        EXPECT_EQ(fps->active, s.fps);
        EXPECT_EQ(fps->cameraobje->enabled(), s.fps);
        EXPECT_EQ(PlayerPrefs::GetInt("CameraIndex"), int(s.view));
    }
    // One entry per switch: false for the default RACINGCAM, then false, true, false for the three
    // presses. Leaving FPSCAM is not the only case that sends false; a switch between two other
    // views does too.
    EXPECT_EQ(fpsEvents, (std::vector<bool>{false, false, true, false}));

    // A stored view wins over the scene's default when the next car comes.
    cams->cameraEnum = Cameras::cameras::FREECAM;
    // The default is FREECAM and the stored view FPSCAM, so the result tells which of the two was
    // used. The last press had left RACINGCAM in the store.
    PlayerPrefs::SetInt("CameraIndex", int(Cameras::cameras::FPSCAM));
    SceneCarLoader::Event_OnReadyCar.Raise(nullptr);
    Seconds(0.3);
    EXPECT_EQ(cams->cameraEnum, Cameras::cameras::FPSCAM);
    sub.Disconnect();
}

TEST_F(ButtonsTest, TheKeyCDoesWhatTheCameraButtonDoesWhileTheBarIsShown) {
    auto* cams = GameObject::Create("Cameras")->AddComponent<Cameras>();
    cams->cameraEnum = Cameras::cameras::RACINGCAM;
    Frames(1);
    // The key is released for a frame after each press, so the next call counts as a new press and
    // not as a held key.
    auto press = [&] {
        InputSystem::Current().KeyDown(KeyCode::C);
        Frames(1);
        InputSystem::Current().KeyUp(KeyCode::C);
        Frames(1);
    };
    press();
    EXPECT_EQ(cams->cameraEnum, Cameras::cameras::FREECAM);
    EXPECT_TRUE(Clicked());
    EXPECT_EQ(PlayerPrefs::GetInt("CameraIndex"), int(Cameras::cameras::FREECAM));
    // Paused (the bar hidden), the key does nothing.
    buttonsObject->SetActive(false);
    press();
    // A press that got through would have moved the view on to FPSCAM. The earlier Clicked call
    // stopped the sound, so silence here belongs to this press alone.
    EXPECT_EQ(cams->cameraEnum, Cameras::cameras::FREECAM);
    EXPECT_FALSE(Clicked());
}

}  // namespace

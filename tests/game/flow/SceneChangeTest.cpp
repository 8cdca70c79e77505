// Scene changes through the loader scene, the loading overlays and the objects that outlive scenes.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "engine/core/Templates.h"
#include "engine/ui/UICamera.h"
#include "game/flow/GUILoadingProgressBar.h"
#include "game/flow/GUiLoading.h"
#include "game/flow/LoadingPage.h"
#include "game/flow/NetworkLoading.h"
#include "game/flow/SceneLoader.h"

namespace {

using namespace flowtest;
using engine::GameObject;

// Follows a scene change from the request to the active target, and checks the overlays shown
// meanwhile. A SceneLoader request puts the target's name in SCENES::OPEN_NAME and opens
// LoaderPage, where LoadingPage loads that scene in the background and holds it back until
// Continue is tapped. The progress bar overlay also waits for its own continue click, but without
// leaving the current scene first. OPEN_NAME and the created flags are static, so these tests rely
// on the fixture clearing them.
class SceneChangeTest : public FlowTest {
  protected:
    void Tap(const std::string& path) { ASSERT_TRUE(engine::UICamera::Tap(At(path))) << path; }
};

TEST_F(SceneChangeTest, TheLoaderPageOpensTheStoredSceneOnlyOnTheTap) {
    Open("Main");
    SceneLoader::Instance->GoMap02();
    EXPECT_EQ(SCENES::OPEN_NAME, "Map_02");
    ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == "LoaderPage"; }, 1));
    double opened = e.clock.time;
    EXPECT_FALSE(Active("UI Root/Loading/Continue"));

    // The target's load starts 0.5 s in; once it is 90 % loaded the bar jumps to full, whatever it had
    // reached by itself.
    auto* page = engine::FindObjectOfType<LoadingPage>();
    // The async handle stays null during the start delay, so its appearance marks the moment the
    // load begins. The tolerance below is one and a half frames at 60 per second.
    ASSERT_TRUE(e.RunUntil([&] { return page->async != nullptr; }, 1));
    EXPECT_NEAR(e.clock.time - opened, LoadingPage::kStartDelay, 1.5 / 60);
    ASSERT_TRUE(e.RunUntil([&] { return Active("UI Root/Loading/Continue"); }, 1));
    EXPECT_GE(page->async->progress(), 0.9f);
    EXPECT_EQ(Text("UI Root/Loading/Info"), "1.0");
    EXPECT_FLOAT_EQ(page->loadingBar->value(), 1.0f);
    EXPECT_LT(e.clock.time - opened, 1.0);

    // Three idle seconds show that a finished load does not open the scene by itself. After the
    // tap a single frame is enough, because the loading is already done.
    Seconds(3);
    EXPECT_EQ(ActiveScene(), "LoaderPage");
    Tap("UI Root/Loading/Continue");
    Frames(1);
    EXPECT_EQ(ActiveScene(), "Map_02");
}

TEST_F(SceneChangeTest, EachRequestGoesThroughTheLoaderToItsScene) {
    Open("Main");
    struct Case {
        void (SceneLoader::*go)();
        std::string target;
    };
    // The order matters: ReloadScene is expected to reopen Tamsel_Style only because GoDemo has
    // just led there. GoMain starts from Main, so a request for the scene already open takes the
    // same route.
    for (const Case& c :
         {Case{&SceneLoader::GoMain, "Main"}, Case{&SceneLoader::GoMap02, "Map_02"},
          Case{&SceneLoader::GoDemo, "Tamsel_Style"}, Case{&SceneLoader::ReloadScene, "Tamsel_Style"},
          Case{&SceneLoader::GoBattleLoby, "BattleLoby"}}) {
        (SceneLoader::Instance.get()->*c.go)();
        EXPECT_EQ(SCENES::OPEN_NAME, c.target);
        ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == "LoaderPage"; }, 1)) << c.target;
        ASSERT_TRUE(e.RunUntil([&] { return Active("UI Root/Loading/Continue"); }, 2)) << c.target;
        Tap("UI Root/Loading/Continue");
        ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == c.target; }, 1)) << c.target;
        // The next pass calls through Instance again, so each target scene must provide a loader.
        ASSERT_TRUE(SceneLoader::Instance) << c.target;
    }
}

TEST_F(SceneChangeTest, ReloadFromAMapReopensThatMap) {
    Open(content::kDeformMap);
    SceneLoader::Instance->ReloadScene();
    // The fixture cleared OPEN_NAME, so this value can only come from ReloadScene reading the
    // active scene.
    EXPECT_EQ(SCENES::OPEN_NAME, content::kDeformMap);
    ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == "LoaderPage"; }, 1));
    ASSERT_TRUE(e.RunUntil([&] { return Active("UI Root/Loading/Continue"); }, 2));
    engine::FindObjectOfType<LoadingPage>()->Click_To();
    EXPECT_TRUE(e.RunUntil([&] { return ActiveScene() == content::kDeformMap; }, 1));
}

TEST_F(SceneChangeTest, AnUnknownTargetLeavesTheLoaderWaiting) {
    SCENES::OPEN_NAME = "NoSuchMap";
    Open("LoaderPage");
    // Two seconds are well past the start delay, so the load has been tried and refused by now.
    Seconds(2);
    EXPECT_EQ(ActiveScene(), "LoaderPage");
    EXPECT_FALSE(Active("UI Root/Loading/Continue"));
    EXPECT_TRUE(ConsoleHas("NoSuchMap"));
}

TEST_F(SceneChangeTest, TheOverlayCoversTheUiFillsAndThenOffersContinue) {
    Open("Main");
    SceneLoader::Instance->Init();
    GUILoadingProgressBar* bar = SceneLoader::Instance->PBar;
    ASSERT_NE(bar, nullptr);
    // Everything under the UI root but its camera and the overlay is hidden.
    EXPECT_FALSE(Active("UI Root/TitleBar"));
    EXPECT_TRUE(Active("UI Root/Camera"));
    EXPECT_TRUE(Active("UI Root/LoadingOverlay"));
    EXPECT_FALSE(Active("UI Root/LoadingOverlay/Continue"));

    bar->OpenScene("Map_02");
    // 0.75 per second: not full after 1.2 s, full by 1.4 s.
    Seconds(1.2);
    EXPECT_FALSE(Active("UI Root/LoadingOverlay/Continue"));
    EXPECT_TRUE(bar->isEn);
    // The bar is full at 1 / 0.75 = 1.33 s, between the two samples. isEn is true only while it is
    // still filling.
    Seconds(0.2);
    EXPECT_FALSE(bar->isEn);
    EXPECT_EQ(Text("UI Root/LoadingOverlay/Value"), "1.0");
    EXPECT_TRUE(Active("UI Root/LoadingOverlay/Continue"));
    EXPECT_FALSE(Active("UI Root/LoadingOverlay/Loading"));
    EXPECT_FALSE(Active("UI Root/LoadingOverlay/Bar/Thumb"));

    // The caption blinks once a second.
    std::vector<bool> blinks;
    // The samples fall about 0.07 s after whole seconds counted from the full bar, so they do not
    // land on the moment the caption switches.
    for (int i = 0; i < 4; ++i) {
        Seconds(1);
        blinks.push_back(Active("UI Root/LoadingOverlay/Continue/Label"));
    }
    EXPECT_EQ(blinks, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(ActiveScene(), "Main");
    bar->ClickContinue();
    EXPECT_TRUE(e.RunUntil([&] { return ActiveScene() == "Map_02"; }, 1));
}

TEST_F(SceneChangeTest, TheCarSwapOverlayCountsToNinetyNineAndHides) {
    Open("Main");
    Seconds(3);  // past the first car's own swap
    GUiLoading* overlay = GUiLoading::Instance;
    ASSERT_NE(overlay, nullptr);
    overlay->OpenLoading();
    EXPECT_TRUE(Active("UI Root/Loading/Body"));
    EXPECT_EQ(Text("UI Root/Loading/Body/Counter"), "00");
    std::string last;
    double start = e.clock.time;
    // The time bound ends the loop if the overlay never hides. The counter is read after each
    // frame, including the one that hides the body, so last holds the final text.
    while (Active("UI Root/Loading/Body") && e.clock.time - start < 3) {
        Frames(1);
        std::string shown = Text("UI Root/Loading/Body/Counter");
        // Two characters at most: the full bar must read 99, not 100.
        EXPECT_LE(shown.size(), 2u) << shown;
        last = shown;
    }
    EXPECT_EQ(last, "99");
    EXPECT_NEAR(e.clock.time - start, 1 / GUiLoading::kFillPerSecond, 2.5 / 60);
    EXPECT_FALSE(overlay->en);
}

TEST_F(SceneChangeTest, TheFirstPersistentObjectOfEachKindSurvivesLaterOnesDoNot) {
    auto make = [](const char* name) {
        GameObject* a = GameObject::Create(std::string(name) + "Obj");
        a->AddComponent<DontDestroyedObj>();
        GameObject* b = GameObject::Create(std::string(name) + "Net");
        b->AddComponent<DontDestroyNetworkItem>();
    };
    Open("BattleLoby");
    make("First");
    // This frame lets the new objects run their start-up code before the scene they were made in
    // goes away.
    Frames(1);
    Open("Tamsel_Style");
    // The second pair is made while the first is alive, so it comes too late to be kept and goes
    // with this scene at the next change.
    make("Second");
    Frames(1);
    Open("BattleLoby");
    EXPECT_NE(At("FirstObj"), nullptr);
    EXPECT_NE(At("FirstNet"), nullptr);
    EXPECT_EQ(At("SecondObj"), nullptr);
    EXPECT_EQ(At("SecondNet"), nullptr);
}

TEST_F(SceneChangeTest, TheMessageOverlayClosesAfterItsTime) {
    GameObject* g = GameObject::Create("Net");
    auto* n = g->AddComponent<NetworkLoading>();
    GameObject* body = GameObject::Create("Body");
    // The component sits on the parent, so hiding the body does not deactivate the object that
    // counts the time.
    body->transform()->SetParent(g->transform());
    n->body = body;
    n->msgLB = body->AddComponent<engine::UILabel>();
    Frames(1);
    EXPECT_EQ(NetworkLoading::Instance.get(), n);
    n->ShowDelay("Connecting", 2);
    EXPECT_TRUE(body->activeSelf());
    EXPECT_EQ(n->msgLB->text(), "Connecting");
    // The samples at 1.9 s and 2.1 s lie on either side of the 2 s asked for. Closing also clears
    // the text.
    Seconds(1.9);
    EXPECT_TRUE(body->activeSelf());
    Seconds(0.2);
    EXPECT_FALSE(body->activeSelf());
    EXPECT_EQ(n->msgLB->text(), "");
}

}  // namespace

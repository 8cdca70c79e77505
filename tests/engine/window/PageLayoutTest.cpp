// The garage's pages and the map HUD at three window sizes: the shown buttons keep apart and stay on
// the screen, wherever the UI scale puts them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UICamera.h"
#include "engine/window/Window.h"
#include "game/controls/InputAPI.h"
#include "game/data/DB.h"
#include "game/flow/SCENES.h"
#include "game/garage/MainGUI.h"
#include "game/online/UpdateManager.h"
#include "support/EngineFixture.h"
#include "support/ScreenLayout.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

struct Size {
    int w, h;
};
const Size kSizes[] = {{640, 360}, {1280, 720}, {1920, 1080}};

class PageLayoutTest : public testsupport::EngineTest {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    Size size{};

    void SetUp() override {
        REQUIRE_VIRTUAL_DISPLAY();
        Application::SetPersistentDataPath(dir.Path().string());
        Settings::UnsetAll();
        content::RegisterContent();
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
        PlayerPrefs::Close();
        Settings::UnsetAll();
        RenderSettings::Reset();
    }
    // A new install on a window of size s: the drawing resolution follows that screen.
    void Open(Size s, const std::string& scene, const std::function<void()>& prepare = {}) {
        renderer.reset();
        window.reset();
        PlayerPrefs::Close();
        PlayerPrefs::Open(dir.File("prefs" + std::to_string(s.w) + ".sqlite"));
        if (prepare) prepare();
        size = s;
        WindowOptions o;
        o.width = s.w;
        o.height = s.h;
        o.hidden = true;
        o.vsync = false;
        window = std::make_unique<Window>(o);
        renderer = std::make_unique<GlRenderer>();
        Screen::SetSize(s.w, s.h);
        e.LoadSceneAsync(scene, true);
        Seconds(3);
        ASSERT_EQ(e.activeScene() ? e.activeScene()->name() : "", scene);
    }
    // The buttons as the next drawn frame shows them, checked against the drawing resolution the
    // settings chose for this window; the page is named in every fault.
    void Check(const std::string& page) {
        Frames(2);
        renderer->DrawFrame(size.w, size.h);
        auto boxes = testsupport::ShownButtons();
        EXPECT_FALSE(boxes.empty()) << page << " shows no button";
        for (const std::string& f : testsupport::LayoutFaults(boxes, Screen::width(), Screen::height()))
            ADD_FAILURE() << page << " in a " << size.w << "x" << size.h << " window, drawn at " << Screen::width()
                          << "x" << Screen::height() << ": " << f;
    }
};

TEST_F(PageLayoutTest, GaragePagesKeepTheirButtonsApartAndOnScreen) {
    using Page = std::pair<const char*, std::function<void(MainGUI&)>>;
    const Page pages[] = {
        {"car selection", [](MainGUI& m) { m.Click_CarSelect(); }},
        {"map selection", [](MainGUI& m) { m.Click_Play(); }},
        {"settings", [](MainGUI& m) { m.Click_Setting(); }},
        {"tuning", [](MainGUI& m) { m.Click_Tuning(); }},
        {"wheels", [](MainGUI& m) { m.Click_Wheels(); }},
    };
    // A returning player of level 3 on a visit the rating prompt comes on: the daily advert is offered
    // too, and today's gift waits.
    auto returning = [] {
        PlayerPrefs::SetInt("SESSIONCOUNTER", 5);
        PlayerPrefs::SetInt("rRate", 5);
        Data::MyLevel level = DB::GetLevel();
        level.CurrentLevel = 3;
        DB::SetLevel(level);
    };
    auto tap = [&](const char* path) { ASSERT_TRUE(UICamera::Tap(e.FindByPath(path))) << path; };
    for (Size s : kSizes) {
        Open(s, SCENES::MAIN, returning);
        ASSERT_TRUE(MainGUI::Instance);
        Check("rating prompt");
        tap("UI Root/RateUs/Later");
        Check("home");
        tap("UI Root/RightBar/OnlineButtons/Gift");
        Check("daily gifts");
        tap("UI Root/DailyGift/Close");
        Seconds(0.6);
        tap("UI Root/RightBar/OnlineButtons/FreeCoins");
        Seconds(0.2);
        Check("advert");
        tap("UI Root/Advert/Skip");
        // The service's offers, as they show when it answers.
        e.FindByPath("UI Root/UpdateManager")->GetComponent<UpdateManager>()->InvokeNotify();
        Seconds(0.5);
        Check("home with the update notice");
        tap("UI Root/UpdatePanel/Close");
        Seconds(0.5);
        e.FindByPath("UI Root/RateOffer")->SetActive(true);
        Check("rating offer");
        tap("UI Root/RateOffer/Close");
        for (const auto& [name, open] : pages) {
            open(*MainGUI::Instance);
            Seconds(1.5);
            Check(name);
            MainGUI::Instance->Back();
            Seconds(2);
        }
    }
}

TEST_F(PageLayoutTest, TheMapHudKeepsItsButtonsApartAndOnScreen) {
    for (Size s : kSizes) {
        Open(s, SCENES::MAP_02);
        // A first visit opens the map's tutorial over the HUD.
        Check("map tutorial");
        ASSERT_TRUE(UICamera::Tap(e.FindByPath("UI Root/Tutorial/Close")));
        Check("map HUD");
        // A finger on the screen brings the on-screen wheel and pedals beside the buttons.
        InputSystem::Current().TouchBegin(1, {float(s.w) * 0.5f, float(s.h) * 0.5f});
        Frames(1);
        InputSystem::Current().TouchEnd(1);
        ASSERT_TRUE(e.FindByPath("UI Root/InputPanel/Controls/Gas")->activeInHierarchy());
        Check("map HUD with its touch controls");
        // The arrows and the slide accelerator in their places.
        Data::GameSetting other = DB::Read_Setting();
        other.ControlType = Vardo::ControlType::BUTTONS;
        other.EnSlideAccelerator = true;
        InputAPI::Instance->gameSetting = other;
        InputAPI::Instance->SetGui();
        ASSERT_TRUE(e.FindByPath("UI Root/InputPanel/Controls/Slide")->activeInHierarchy());
        Check("map HUD with the arrows and the slide accelerator");
        // The quick settings over the held drive, each of their tabs.
        ASSERT_TRUE(UICamera::Tap(e.FindByPath("UI Root/HudButtons/Bar/Setting")));
        Check("map quick settings");
        ASSERT_TRUE(UICamera::Tap(e.FindByPath("UI Root/MiniSetting/Tabs/Controls")));
        Check("map quick settings, controls");
        ASSERT_TRUE(UICamera::Tap(e.FindByPath("UI Root/MiniSetting/Continue")));
    }
}

}  // namespace

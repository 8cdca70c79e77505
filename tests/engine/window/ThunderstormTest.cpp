// A thunderstorm on the stormy map as the window draws it, on the simulated clock: a frame before the
// first flash, one during it and one after; the flash lights the sky over the whole picture and the
// ground under it. RUTMARK_KEEP_SCREENSHOT=DIR keeps both pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UICamera.h"
#include "engine/window/Window.h"
#include "game/ambience/Lightning.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

constexpr int kW = 480, kH = 270;

// Mean brightness (r + g + b) of a band of rows, as fractions of the height from the bottom.
double Brightness(const Texture2D& t, float from, float to) {
    double sum = 0;
    int n = 0;
    for (int y = int(from * float(t.height())); y < int(to * float(t.height())); ++y)
        for (int x = 0; x < t.width(); ++x, ++n) {
            Color32 c = t.GetPixel32(x, y);
            sum += c.r + c.g + c.b;
        }
    return n ? sum / n : 0;
}

class ThunderstormTest : public testsupport::EngineTest {
protected:
    testsupport::TempDir dir;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;

    void SetUp() override {
        REQUIRE_VIRTUAL_DISPLAY();
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        Application::SetPersistentDataPath(dir.Path().string());
        Settings::UnsetAll();
        content::RegisterContent();
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = false;
        window = std::make_unique<Window>(o);
        renderer = std::make_unique<GlRenderer>();
        Screen::SetSize(kW, kH);
        QualitySettings::Reset();
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
        PlayerPrefs::Close();
        Settings::UnsetAll();
        RenderSettings::Reset();
    }
    std::shared_ptr<Texture2D> Draw(const std::string& name) {
        renderer->DrawFrame(kW, kH);
        auto pic = renderer->ReadFrame();
        if (const char* keep = std::getenv("RUTMARK_KEEP_SCREENSHOT")) {
            std::filesystem::create_directories(keep);
            auto png = pic->EncodeToPNG();
            std::ofstream(std::filesystem::path(keep) / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        }
        return pic;
    }
};

TEST_F(ThunderstormTest, TheFlashLightsTheSkyAndTheGround) {
    e.LoadSceneAsync(content::kDeformMap, true);
    ASSERT_TRUE(e.RunUntil([&] { return e.activeScene() && e.activeScene()->name() == content::kDeformMap; }, 2));
    Seconds(2.5);
    if (GameObject* close = e.FindByPath("UI Root/Tutorial/Close")) UICamera::Tap(close);
    auto* storm = e.FindObjectOfType<Lightning>(true);
    ASSERT_TRUE(storm && storm->LightningObj);
    GameObject* flash = storm->LightningObj.get();
    // No storm flashes in the first seven seconds.
    Seconds(2);
    ASSERT_FALSE(flash->activeInHierarchy());
    auto before = Draw("storm_before.png");
    ASSERT_TRUE(e.RunUntil([&] { return flash->activeInHierarchy(); }, 15));
    auto during = Draw("storm_flash.png");
    const double skyBefore = Brightness(*before, 0.8f, 1), skyDuring = Brightness(*during, 0.8f, 1);
    const double groundBefore = Brightness(*before, 0, 0.3f), groundDuring = Brightness(*during, 0, 0.3f);
    EXPECT_GT(skyDuring, skyBefore + 60) << skyBefore << " -> " << skyDuring;
    EXPECT_GT(groundDuring, groundBefore + 15) << groundBefore << " -> " << groundDuring;
    // Off again, the sky is as it was.
    ASSERT_TRUE(e.RunUntil([&] { return !flash->activeInHierarchy(); }, 1));
    EXPECT_NEAR(Brightness(*Draw("storm_after.png"), 0.8f, 1), skyBefore, 8);
}

}  // namespace

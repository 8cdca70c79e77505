// Tyre tracks on the GL backend: a car sliding over Map_02's grass leaves a continuous track in the
// grass's colour behind it, drawn over the ground.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/window/Window.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/Skidmarks.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

constexpr int kW = 640, kH = 360;

class TracksTest : public testsupport::EngineTest {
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
    std::shared_ptr<Texture2D> Draw(const char* keep) {
        renderer->DrawFrame(kW, kH);
        auto pic = renderer->ReadFrame();
        // RUTMARK_TEST_PICTURES=folder keeps the pictures for a look.
        if (const char* out = std::getenv("RUTMARK_TEST_PICTURES"); out && pic) {
            auto png = pic->EncodeToPNG();
            std::ofstream(std::string(out) + "/" + keep + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        }
        return pic;
    }
};

TEST_F(TracksTest, ASlidingCarLeavesATrackInTheColourOfTheGrass) {
    e.LoadSceneAsync(SCENES::MAP_02, true);
    Seconds(2.5);
    ASSERT_TRUE(SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR);
    // Full throttle, then a hard turn at speed: the tyres slide sideways over the grass, short of the
    // tarmac patch ahead.
    auto& input = InputSystem::Current();
    input.KeyDown(KeyCode::UpArrow);
    Seconds(3);
    input.KeyDown(KeyCode::RightArrow);
    Seconds(2.5);
    input.KeyUp(KeyCode::RightArrow);
    input.KeyUp(KeyCode::UpArrow);
    Seconds(0.2);

    ASSERT_TRUE(Skidmarks::Instance);
    const Color32 grass = [] {
        for (const auto& g : GroundDetected::Instance->grounds)
            if (g.name == "Grass") return g.SkidMarksColor;
        return Color32(0, 0, 0, 0);
    }();
    ASSERT_GT(grass.a, 0);
    // Sections of continuous tracks behind the car, in the grass's colour.
    const auto& ring = Skidmarks::Instance->skidmarks;
    int joined = 0;
    for (const auto& s : ring) {
        if (s.LastIndex < 0) continue;
        ++joined;
        EXPECT_EQ(s.Colour, grass);
        EXPECT_LT((s.Pos - ring[std::size_t(s.LastIndex)].Pos).magnitude(), 1.0f);  // no gaps
    }
    EXPECT_GT(joined, 100);
    EXPECT_LT(joined, Skidmarks::MAX_MARKS);  // the ring has not come round: every link is still there

    // The ground alone: no HUD over it.
    if (GameObject* ui = e.FindByPath("UI Root")) ui->SetActive(false);
    auto with = Draw("tracks");
    Skidmarks::Instance->gameObject()->SetActive(false);
    auto without = Draw("no_tracks");
    // Where the sections lie on screen (away from the car, which covers the newest), the track shows:
    // the ground changes to a darker shade of the grass's olive, never to black.
    const Vector3 car = SceneCarLoader::Instance->LOADED_CAR->transform()->position();
    int seen = 0, shown = 0;
    for (const auto& s : ring) {
        if (s.LastIndex < 0 || (s.Pos - car).magnitude() < 3) continue;
        Vector3 v = Camera::main()->WorldToViewportPoint(s.Pos);
        if (v.z <= 0 || v.x < 0.02f || v.x > 0.98f || v.y < 0.02f || v.y > 0.98f) continue;
        const int x = int(v.x * kW), y = int(v.y * kH);
        Color32 a = with->GetPixel32(x, y), b = without->GetPixel32(x, y);
        ++seen;
        const int change = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        shown += change > 6 && a.g > a.r && a.r > a.b;
        EXPECT_GT(a.r + a.g + a.b, (b.r + b.g + b.b) / 2) << "a black track at " << x << ", " << y;
    }
    EXPECT_GT(seen, 20);
    EXPECT_GT(shown, seen * 3 / 4) << shown << " of " << seen;
}

}  // namespace

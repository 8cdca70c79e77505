// The game's own scenes on the GL backend: the garage shows the car it spawned, the first map a
// varied picture with the car in it.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UICamera.h"
#include "engine/core/Settings.h"
#include "engine/window/Window.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

constexpr int kW = 480, kH = 270;

class GameScenesTest : public testsupport::EngineTest {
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
    GameObject* OpenWithCar(const std::string& scene) {
        e.LoadSceneAsync(scene, true);
        // The spawner loads the car a second in and announces it half a second later.
        Seconds(2.5);
        EXPECT_EQ(e.activeScene() ? e.activeScene()->name() : "", scene);
        return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    }
    std::shared_ptr<Texture2D> Draw() {
        renderer->DrawFrame(kW, kH);
        return renderer->ReadFrame();
    }
    // Pixels that differ clearly between two pictures inside a rectangle of the frame (fractions).
    static int Changed(const Texture2D& a, const Texture2D& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                Color32 p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
                n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
            }
        return n;
    }
};

TEST_F(GameScenesTest, TheGarageShowsItsCar) {
    GameObject* car = OpenWithCar(SCENES::MAIN);
    ASSERT_TRUE(car) << "the garage spawned no car";
    auto with = Draw();
    // Where the car's body is on screen, the picture shows it: hiding the car changes those pixels.
    auto* body = car->GetComponentInChildren<MeshRenderer>();
    ASSERT_TRUE(body);
    Vector3 at = Camera::main()->WorldToViewportPoint(body->bounds().center);
    ASSERT_GT(at.z, 0);
    EXPECT_GT(at.x, 0.05f);
    EXPECT_LT(at.x, 0.95f);
    EXPECT_GT(at.y, 0.05f);
    EXPECT_LT(at.y, 0.95f);
    car->SetActive(false);
    auto without = Draw();
    int changed = Changed(*with, *without);
    EXPECT_GT(changed, kW * kH / 50) << "the car covers " << changed << " pixels";
    Color32 c = with->GetPixel32(int(at.x * kW), int(at.y * kH)), d = without->GetPixel32(int(at.x * kW), int(at.y * kH));
    EXPECT_GT(std::abs(c.r - d.r) + std::abs(c.g - d.g) + std::abs(c.b - d.b), 30);
}

TEST_F(GameScenesTest, TheFirstMapShowsTheCarFromBehind) {
    GameObject* car = OpenWithCar(SCENES::MAP_02);
    ASSERT_TRUE(car);
    // The map's tutorial opens on a first visit, over the view.
    ASSERT_TRUE(UICamera::Tap(e.FindByPath("UI Root/Tutorial/Close")));
    Seconds(1);
    auto pic = Draw();
    // The view is behind the car: the car is in the middle of the picture, the ground below, the sky above.
    Vector3 at = Camera::main()->WorldToViewportPoint(car->transform()->position());
    EXPECT_NEAR(at.x, 0.5f, 0.1f);
    Color32 sky = pic->GetPixel32(kW / 4, kH - 5), ground = pic->GetPixel32(kW / 4, 5);
    EXPECT_GT(sky.b, sky.g);
    EXPECT_GT(ground.g, ground.b);
    car->SetActive(false);
    EXPECT_GT(Changed(*pic, *Draw()), kW * kH / 100);
}

}  // namespace

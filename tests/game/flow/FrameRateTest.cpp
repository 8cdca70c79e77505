// The frame-rate limit, the frame counter, asset release on low memory, the physics-step label and the
// bobbing sign.
#include <gtest/gtest.h>

#include <cmath>

#include "FlowFixture.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/data/DB.h"
#include "game/flow/FixedFPS.h"
#include "game/flow/FpsCounter.h"
#include "game/flow/MemoryLeak.h"
#include "game/flow/SignalGizmos.h"
#include "game/flow/TestLabel.h"
#include "game/garage/MainSetting.h"

namespace {

using namespace flowtest;
using engine::GameObject;

// Runs small components frame by frame and checks what reaches the quality settings, the labels
// and the transforms. Apart from the settings test, which opens scenes, each test builds its
// objects by hand and reads the result back. The vertical sync count and the target frame rate are
// process-wide, so the destructor resets both for the tests that follow.
class FrameRateTest : public FlowTest {
  protected:
    ~FrameRateTest() override {
        engine::QualitySettings::Reset();
        engine::Application::SetTargetFrameRate(-1);
    }
};

TEST_F(FrameRateTest, TheVsyncSettingChoosesTheFrameRateLimit) {
    struct Case {
        int stored;  // -1: never written
        int vsync;
        int target;
    };
    // The preferences are not cleared between passes, so the case without a stored value has to
    // come first. A stored 0 acts like a missing value and leaves the limit to FPS, while 1 and 7
    // lift the limit.
    for (Case c : {Case{-1, 0, 30}, Case{0, 0, 30}, Case{1, 2, -1}, Case{7, 1, -1}}) {
        engine::QualitySettings::Reset();
        engine::Application::SetTargetFrameRate(-1);
        if (c.stored >= 0) engine::PlayerPrefs::SetInt("VSYNC", c.stored);
        GameObject* g = GameObject::Create("Fps");
        g->AddComponent<FixedFPS>()->FPS = 30;
        Frames(1);
        EXPECT_EQ(engine::QualitySettings::vSyncCount(), c.vsync) << c.stored;
        EXPECT_EQ(engine::Application::targetFrameRate(), c.target) << c.stored;
        engine::Destroy(g);
        Frames(1);
    }
}

TEST_F(FrameRateTest, TheCounterFollowsTheSettingsWithoutAReload) {
    Open("Main");
    EXPECT_FALSE(Active("UI Root/Fps/Panel"));
    Data::GameSetting s = DB::Read_Setting();
    s.showFps = true;
    DB::Save_Setting(s);
    // The handlers run inside Raise: no frame passes before the panel is checked.
    MainSetting::OnChangeMainSetting.Raise(s);
    EXPECT_TRUE(Active("UI Root/Fps/Panel"));
    Seconds(1);
    EXPECT_EQ(Text("UI Root/Fps/Panel/Label"), "60Fps");

    // The stored choice applies when the scene opens again.
    Open("Map_02");
    EXPECT_TRUE(Active("UI Root/Fps/Panel"));
    s.showFps = false;
    MainSetting::OnChangeMainSetting.Raise(s);
    EXPECT_FALSE(Active("UI Root/Fps/Panel"));
}

TEST_F(FrameRateTest, AtSixtyFramesTheCounterShowsSixtyTwiceASecond) {
    GameObject* g = GameObject::Create("Counter");
    auto* label = g->AddComponent<engine::UILabel>();
    auto* read = g->AddComponent<FpsRead>();
    read->fpsLabel = label;
    Frames(1);
    EXPECT_EQ(label->text(), "60Fps");
    int updates = 0;
    for (int i = 0; i < 180; ++i) {
        // Blanking the label makes a rewrite visible even when the text is the same. 180 frames
        // are 3 s, so two readings a second give 6, or 5 if the last falls just past the loop.
        label->SetText("");
        Frames(1);
        if (!label->text().empty()) {
            ++updates;
            EXPECT_EQ(label->text(), "60Fps");
        }
    }
    EXPECT_GE(updates, 5);
    EXPECT_LE(updates, 6);

    // Paused frames count nothing and leave no broken reading behind.
    engine::Time::SetTimeScale(0);
    // These frames advance scaled time by zero, so a rate divided by it would not be finite. The
    // 0.6 s afterwards leaves room for a new half-second reading.
    Frames(30);
    engine::Time::SetTimeScale(1);
    Seconds(0.6);
    EXPECT_EQ(label->text(), "60Fps");
}

TEST_F(FrameRateTest, AssetsAreReleasedAtStartAndOnEveryLowMemoryNotice) {
    static int releases = 0;
    releases = 0;
    engine::Resources::AddReleaseHook([] {
        ++releases;
        return std::size_t(0);
    });
    GameObject* g = GameObject::Create("Memory");
    g->AddComponent<MemoryLeak>();
    Frames(1);
    int atStart = releases;
    EXPECT_GE(atStart, 1);
    engine::Application::lowMemory().Raise();
    engine::Application::lowMemory().Raise();
    EXPECT_EQ(releases, atStart + 2);
    // Destroying the component must end its subscription, so the third notice adds no release.
    engine::Destroy(g);
    Frames(1);
    engine::Application::lowMemory().Raise();
    EXPECT_EQ(releases, atStart + 2);
}

TEST_F(FrameRateTest, TheLabelShowsThePhysicsStep) {
    GameObject* g = GameObject::Create("Step");
    auto* label = g->AddComponent<engine::UILabel>();
    g->AddComponent<TestLabel>();
    Frames(1);
    EXPECT_EQ(label->text(), "0.02");
}

TEST_F(FrameRateTest, TheSignBobsAndTurnsUprightToTheCamera) {
    GameObject* cam = GameObject::Create("Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    cam->transform()->SetPosition({10, 8, 0});
    Frames(1);

    // The fields are set inside the construction bracket so that they are in place when the tween
    // is built, which has happened by the time EndConstruction returns.
    engine::Engine::Current().BeginConstruction();
    GameObject* sign = GameObject::Create("Sign");
    sign->transform()->SetPosition({0, 2, 0});
    auto* gizmo = sign->AddComponent<SignalGizmos>();
    gizmo->distance = 1;
    gizmo->duration = 1;
    engine::Engine::Current().EndConstruction();
    ASSERT_TRUE(gizmo->tween);
    EXPECT_EQ(gizmo->target.get(), cam->transform());

    float lo = 1e9f, hi = -1e9f;
    // 150 frames are 2.5 s, enough to meet both ends of the swing: 2 ± distance / 2.
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        float y = sign->transform()->localPosition().y;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        // Only the turn about y may change. The camera is 6 higher and 10 away, so aiming straight
        // at it would tilt the sign by about 31 degrees.
        engine::Vector3 euler = sign->transform()->localEulerAngles();
        ASSERT_NEAR(euler.x, 0, 1e-3);
        ASSERT_NEAR(euler.z, 0, 1e-3);
    }
    EXPECT_NEAR(lo, 1.5f, 0.02f);
    EXPECT_NEAR(hi, 2.5f, 0.02f);
    // The camera is on +x: the sign's forward points there, level.
    engine::Vector3 f = sign->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-3);
    EXPECT_NEAR(f.y, 0, 1e-3);
}

}  // namespace

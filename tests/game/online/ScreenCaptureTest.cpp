// Screenshots for the store page: in a window the drawn frame lands as a PNG in the data folder, now
// or five seconds later; headless there is no screen and nothing is written.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/window/Window.h"
#include "game/online/ScreenCaptureSystem.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

namespace {

using namespace engine;

// Follows a screenshot from the request to the PNG file. ScreenCaptureSystem asks for a picture,
// the request waits in ScreenCapture, and FrameDrawn passes it to the frame writer, which reads
// the pixels back from the renderer. The window fixture plays the part of the window loop, so a
// file can appear only after a frame has been drawn and reported. The headless test has no window
// or renderer and looks for the reason in the console instead.
constexpr int kW = 320, kH = 180;

// With the error code, a folder that does not exist gives an empty list instead of an exception,
// so "nothing written" can be checked before any shot was taken. The order of the files is not
// fixed.
std::vector<std::filesystem::path> Shots(const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(dataDir / "Assets" / "ScreenCapture", ec)) out.push_back(f);
    return out;
}

class ScreenCaptureInWindow : public testsupport::EngineTest {
  protected:
    void SetUp() override {
        REQUIRE_VIRTUAL_DISPLAY();
        Application::SetPersistentDataPath(dir.Path().string());
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = false;
        // The window comes before the renderer, which needs its OpenGL context.
        window = std::make_unique<Window>(o);
        renderer = std::make_unique<GlRenderer>();
        Screen::SetSize(kW, kH);
        QualitySettings::Reset();
        RenderSettings::Reset();
        auto* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        auto* cam = g->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0.9f, 0.2f, 0.1f, 1);
        // The window's way of writing a drawn frame.
        ScreenCapture::SetFrameWriter([this](const std::string& file, std::string& why) {
            auto frame = renderer->ReadFrame();
            // A frame that can't be read and one that can't be encoded both end as an empty byte
            // list, which is reported below as a failure with its reason.
            auto png = frame ? frame->EncodeToPNG() : std::vector<std::uint8_t>{};
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                        std::streamsize(png.size()));
            if (png.empty()) why = "no frame";
            return !png.empty();
        });
        capture = GameObject::Create("Capture")->AddComponent<ScreenCaptureSystem>();
    }
    void TearDown() override {
        // The writer uses this fixture's renderer, so it is taken out before the renderer goes;
        // the renderer in turn goes before the window whose context it uses.
        ScreenCapture::SetFrameWriter({});
        renderer.reset();
        window.reset();
        QualitySettings::Reset();
        RenderSettings::Reset();
    }
    // One frame of the window loop: the game's frame, drawing, then the screenshots asked for.
    void WindowFrame() {
        Frames(1);
        renderer->DrawFrame(kW, kH);
        ScreenCapture::FrameDrawn();
    }

    testsupport::TempDir dir;
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    ScreenCaptureSystem* capture = nullptr;
};

TEST_F(ScreenCaptureInWindow, TheDrawnFrameIsWrittenNowOrFiveSecondsLater) {
    WindowFrame();
    capture->CaptureScreen();
    // CaptureScreen only leaves a request; this frame is the one that gets written.
    WindowFrame();
    auto shots = Shots(dir.Path());
    ASSERT_EQ(shots.size(), 1u);
    std::string name = shots[0].filename().string();
    EXPECT_EQ(name.rfind("screen", 0), 0u) << name;
    // The prefix "screen" is six characters long, and stoi stops at the dot: "screen42.png" gives
    // 42.
    int number = std::stoi(name.substr(6));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 999);
    std::ifstream in(shots[0], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    ASSERT_TRUE(DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, picture));
    EXPECT_EQ(picture.width, kW);
    EXPECT_EQ(picture.height, kH);
    // Nothing but the camera's background is drawn, so the middle pixel stands for the whole
    // picture. Red 0.9 is about 230 of 255 and blue 0.1 about 26, which leaves the limits room for
    // rounding.
    Color32 c = picture.GetPixel(kW / 2, kH / 2);
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.b, 60);
    // The folder has to be empty again for the check that the delayed shot is not written early.
    std::filesystem::remove(shots[0]);

    capture->Capture5Second();
    // The loops go by the engine's clock, which WindowFrame moves on. The first ends about 4.9 s
    // after the request and the second about 5.1 s after it, on either side of the 5 s delay.
    for (double t = e.clock.time; e.clock.time < t + ScreenCaptureSystem::kDelay - 0.1;) WindowFrame();
    EXPECT_TRUE(Shots(dir.Path()).empty());
    for (double t = e.clock.time; e.clock.time < t + 0.2;) WindowFrame();
    EXPECT_EQ(Shots(dir.Path()).size(), 1u);
}

TEST(ScreenCaptureHeadless, WithoutAScreenNothingIsWrittenAndTheConsoleSaysWhy) {
    testsupport::TempDir dir;
    Application::SetPersistentDataPath(dir.Path().string());
    std::vector<std::string> lines;
    int sink = Debug::AddSink([&](LogType, std::string_view l) { lines.emplace_back(l); });
    {
        Engine e;
        auto* capture = GameObject::Create("Capture")->AddComponent<ScreenCaptureSystem>();
        e.RunFrames(1);
        capture->CaptureScreen();
        ScreenCapture::FrameDrawn();
    }
    Debug::RemoveSink(sink);
    // The request is dropped, not left waiting for a screen that might come later.
    EXPECT_EQ(ScreenCapture::pending(), 0u);
    EXPECT_TRUE(Shots(dir.Path()).empty());
    ASSERT_FALSE(lines.empty());
    // The file name goes on with a number that changes from run to run, so only the part before it
    // is compared.
    EXPECT_NE(lines.back().find("screenshot: no screen to capture for Assets/ScreenCapture/screen"), std::string::npos)
        << lines.back();
}

}  // namespace

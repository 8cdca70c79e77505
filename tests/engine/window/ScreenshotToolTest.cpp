// rutmark --screenshot as a user runs it: the real executable under a private Xvfb, the PNG it writes,
// and its refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "engine/render/Texture.h"
#include "support/RunGame.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

namespace {

using Outcome = testsupport::GameRun;
using testsupport::RunRutmark;

// Gives null both for a file that is missing or empty (the stream then yields no bytes) and for
// bytes LoadImage rejects, so ASSERT_TRUE on the result checks that a readable picture was
// written. The 1x1 size is only a start: the tests read the picture's own size after loading.
std::shared_ptr<engine::Texture2D> ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto t = std::make_shared<engine::Texture2D>(1, 1);
    if (bytes.empty() || !t->LoadImage(bytes)) return nullptr;
    return t;
}

// How many different colours, in steps of 8 per channel.
std::size_t Variety(const engine::Texture2D& t) {
    std::set<int> seen;
    // The top five bits of each channel are packed into one key, so shades within the same step of
    // 8 count once: (200, 100, 50) becomes 25, 12, 6 and the key 25990. Alpha is left out.
    for (const auto& c : t.GetPixels32()) seen.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    return seen.size();
}

// GoogleTest builds a new fixture for each test, so tests share no folder, while the runs inside
// one test share the same data directory.
class ScreenshotToolTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Starts with a space so that it can be appended straight to other arguments.
    std::string Data() const { return " --data-dir " + dir.Path().string(); }
};

TEST_F(ScreenshotToolTest, AScenarioKeepsFramesOnTheWayAndItsFailedCheckIsExitOne) {
    REQUIRE_VIRTUAL_DISPLAY();
    std::string early = dir.File("early.png"), last = dir.File("last.png");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the game is started to read it.
    std::ofstream(dir.File("shots.txt")) << "0.5 screenshot " << early << "\n1 expect shown sandbox\n";
    Outcome r = RunRutmark("--screenshot " + last + " --scene Sandbox --size 160x90 --scenario " + dir.File("shots.txt") +
                        Data());
    ASSERT_EQ(r.status, 0) << r.out;
    auto pic = ReadPng(early);
    ASSERT_TRUE(pic) << r.out;
    EXPECT_EQ(pic->width(), 160);
    EXPECT_GT(Variety(*pic), 10u);
    EXPECT_TRUE(ReadPng(last));  // the run ends after the scenario's last line, with its own picture
    std::ofstream(dir.File("fails.txt")) << "0.2 expect shown \"no such words\"\n";
    Outcome bad = RunRutmark("--screenshot " + last + " --scene Sandbox --size 32x32 --scenario " + dir.File("fails.txt") +
                          Data());
    EXPECT_EQ(bad.status, 1) << bad.out;
    // The message names the script and the line of the failed check, here its only line.
    EXPECT_NE(bad.out.find("fails.txt:1: check failed"), std::string::npos) << bad.out;
}

TEST_F(ScreenshotToolTest, WritesTheLastFrameOfTheScene) {
    REQUIRE_VIRTUAL_DISPLAY();
    std::string file = dir.File("sandbox.png");
    Outcome r = RunRutmark("--screenshot " + file + " --scene Sandbox --seconds 1.5 --size 320x180" + Data());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("screenshot " + file + ": 320x180, scene Sandbox"), std::string::npos) << r.out;
    auto pic = ReadPng(file);
    ASSERT_TRUE(pic) << "no PNG at " << file;
    EXPECT_EQ(pic->width(), 320);
    EXPECT_EQ(pic->height(), 180);
    EXPECT_GT(Variety(*pic), 40u);
    // Sky at the top (blue above red), the brown ground at the bottom, the red marker in the middle.
    engine::Color32 sky = pic->GetPixel32(20, 170), ground = pic->GetPixel32(20, 10);
    // Rows count from the bottom, so y 170 of 180 lies near the top edge and y 10 near the lower
    // one.
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(ground.r, ground.b);
    int red = 0;
    // A 40x40 box around the centre (160, 90) holds 1600 pixels; more than a quarter of them must
    // be red.
    for (int y = 70; y < 110; ++y)
        for (int x = 140; x < 180; ++x) {
            engine::Color32 c = pic->GetPixel32(x, y);
            // Red must be more than twice each other channel, which keeps brown and grey out:
            // (150, 70, 60) counts, (150, 80, 60) does not.
            red += c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b;
        }
    EXPECT_GT(red, 400);
}

TEST_F(ScreenshotToolTest, TheFirstMapIsAVariedPicture) {
    REQUIRE_VIRTUAL_DISPLAY();
    std::string file = dir.File("map.png");
    Outcome r = RunRutmark("--screenshot " + file + " --scene Map_02 --seconds 3 --size 480x270" + Data());
    ASSERT_EQ(r.status, 0) << r.out;
    auto pic = ReadPng(file);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), 480);
    EXPECT_GT(Variety(*pic), 60u);
    // Sky above, grass below, and no one colour covering half the picture.
    engine::Color32 sky = pic->GetPixel32(100, 260), ground = pic->GetPixel32(100, 10);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(ground.g, ground.b);
    std::map<int, int> counts;
    // Six bits per channel here, steps of 4, finer than Variety's. A picture of one flat colour
    // would put all 129600 pixels under one key, twice the limit of 64800.
    for (const auto& c : pic->GetPixels32()) counts[(c.r >> 2) << 12 | (c.g >> 2) << 6 | (c.b >> 2)]++;
    int most = 0;
    for (auto& [k, n] : counts) most = std::max(most, n);
    EXPECT_LT(most, 480 * 270 / 2);
}

TEST_F(ScreenshotToolTest, RefusesWhatItCannotDo) {
    REQUIRE_VIRTUAL_DISPLAY();
    struct Case {
        std::string args, env, message;
    } cases[] = {
        {"--screenshot x.png --scene NoSuchScene", "", "no scene named 'NoSuchScene'"},
        {"--screenshot x.png --size 0x10", "", "--size needs WIDTHxHEIGHT"},
        {"--screenshot x.png --seconds soon", "", "--seconds needs a number"},
        {"--screenshot", "", "--screenshot needs a file"},
        {"--screenshot x.png --scene Sandbox", "env -u DISPLAY -u WAYLAND_DISPLAY", "a screenshot needs a display"},
    };
    for (const Case& c : cases) {
        // In the bare --screenshot case the next word is --data-dir, so the game must not take an
        // option for the file name.
        Outcome r = RunRutmark(c.args + Data(), c.env);
        // Exit status 2 marks a request refused; a failed check or an unwritable file gives 1.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
    // A file that cannot be written is reported, not claimed.
    Outcome r = RunRutmark("--screenshot " + dir.File("no/such/folder/x.png") + " --scene Sandbox --seconds 0.1 --size 32x32" +
                        Data());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write"), std::string::npos) << r.out;
}

TEST_F(ScreenshotToolTest, TheWindowFallsBackToHeadlessWithoutADisplay) {
    // No virtual display is required, since env removes both display variables for the child. The
    // timeout ends a run that hangs, with a status other than 0.
    Outcome r = RunRutmark("--scene Sandbox" + Data(), "env -u DISPLAY -u WAYLAND_DISPLAY timeout 60");
    // The headless fallback runs its default length with the bot and ends with its summary.
    EXPECT_EQ(r.status, 0) << r.out;
    // rfind with position 0 can match only at the very start, so the notice must come before all
    // other output.
    EXPECT_EQ(r.out.rfind("rutmark: no display (no X or Wayland display); running the headless game with the driving bot instead", 0), 0u)
        << r.out;
    EXPECT_NE(r.out.find("\"scene\":\"Sandbox\""), std::string::npos) << r.out;
}

}  // namespace

// The replay player in the window: a recorded drive plays with its bar along the bottom, and seeking to
// a time shows the bar filled that far.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/render/Texture.h"
#include "support/RunGame.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

namespace {

using testsupport::RunRutmark;

// How much of the bar's track, the row 60 pixels above the bottom, is the played colour.
double PlayedShare(const std::string& png) {
    std::ifstream in(png, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D t(1, 1);
    if (bytes.empty() || !t.LoadImage(bytes)) return -1;
    int played = 0;
    for (int x = 40; x < 1240; ++x) {
        const engine::Color32 c = t.GetPixel32(x, 60);
        if (c.r > 200 && c.g > 120 && c.g < 185 && c.b < 70) ++played;
    }
    return played / 1200.0;
}

TEST(ReplayWindow, ARecordedDrivePlaysWithItsBarAndSeeksToATime) {
    REQUIRE_VIRTUAL_DISPLAY();
    testsupport::TempDir dir;
    const std::string replay = dir.File("drive.rmr");
    auto rec = RunRutmark("--headless --scene Map_02 --seconds 6 --bot --data-dir " + dir.File("player") +
                          " --record " + replay);
    ASSERT_EQ(rec.status, 0) << rec.out;
    for (double at : {2.0, 5.0}) {
        const std::string shot = dir.File("at" + std::to_string(int(at)) + ".png");
        auto r = RunRutmark("replay play " + replay + " --screenshot " + shot + " --at " + std::to_string(at));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NEAR(PlayedShare(shot), at / 6, 0.03) << shot;
    }
}

}  // namespace

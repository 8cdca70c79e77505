// The head lamps as the window shows them: a map at dusk (the setting world.dusk) from the chase view,
// the road ahead of the car before it is there and once it stands with its lamps lit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "support/RunGame.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

namespace {

std::shared_ptr<engine::Texture2D> ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto t = std::make_shared<engine::Texture2D>(1, 1);
    if (bytes.empty() || !t->LoadImage(bytes)) return nullptr;
    return t;
}

// Mean brightness (0..255) of the ground left and right ahead of the car, where the beams fall (shares
// of the picture, y from the top).
double AheadOfTheCar(const engine::Texture2D& t) {
    double sum = 0;
    int n = 0;
    for (auto [x0, x1] : {std::pair{0.34, 0.43}, std::pair{0.57, 0.66}})
        for (int y = int(0.39 * t.height()); y < int(0.46 * t.height()); ++y)
            for (int x = int(x0 * t.width()); x < int(x1 * t.width()); ++x) {
                // Rows of the picture count from the bottom.
                engine::Color32 c = t.GetPixel32(x, t.height() - 1 - y);
                sum += (c.r + c.g + c.b) / 3.0;
                ++n;
            }
    return sum / n;
}

TEST(LampsTest, AtDuskTheHeadLampsLightTheRoadAhead) {
    REQUIRE_VIRTUAL_DISPLAY();
    testsupport::TempDir dir;
    // A first visit shows the map's tutorial over the view: seen once, it stays away.
    std::ofstream(dir.File("seen.txt")) << "2 tap-text Close\n2.5 quit\n";
    auto seen = testsupport::RunRutmark("--headless --scene Map_02 --data-dir " + dir.Path().string() +
                                        " --scenario " + dir.File("seen.txt"));
    ASSERT_EQ(seen.status, 0) << seen.out;
    // The car comes a second in: before, the view looks at the empty road.
    std::ofstream(dir.File("lamps.txt")) << "1.2 screenshot " << dir.File("before.png") << "\n3 screenshot "
                                         << dir.File("lit.png") << "\n";
    auto r = testsupport::RunRutmark("--screenshot " + dir.File("last.png") +
                                         " --size 480x270 --scene Map_02 --seconds 3.1 --scenario " +
                                         dir.File("lamps.txt") + " --data-dir " + dir.Path().string(),
                                     "RUTMARK_WORLD_DUSK=true");
    ASSERT_EQ(r.status, 0) << r.out;
    auto before = ReadPng(dir.File("before.png")), lit = ReadPng(dir.File("lit.png"));
    ASSERT_TRUE(before && lit) << r.out;
    const double dark = AheadOfTheCar(*before), bright = AheadOfTheCar(*lit);
    RecordProperty("ahead_before", std::to_string(dark));
    RecordProperty("ahead_lit", std::to_string(bright));
    EXPECT_LT(dark, 40) << "dusk is dark";
    EXPECT_GT(bright, dark * 1.5 + 8) << dark << " -> " << bright;
}

}  // namespace

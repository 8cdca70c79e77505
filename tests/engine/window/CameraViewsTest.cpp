// The three driving views as the window shows them: the real executable under a private Xvfb, a
// screenshot of each view on the first map after the Camera button, each picture unlike the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// Share of the pixels that differ clearly between two pictures of one size.
double Differing(const engine::Texture2D& a, const engine::Texture2D& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            engine::Color32 p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
        }
    return double(n) / (a.width() * a.height());
}

TEST(CameraViewsTest, EachDrivingViewShowsADifferentPicture) {
    REQUIRE_VIRTUAL_DISPLAY();
    testsupport::TempDir dir;
    const char* views[] = {"chase", "orbit", "cab"};
    std::ofstream script(dir.File("views.txt"));
    // The map's tutorial opens on a first visit, over the view.
    script << "2 tap-text Close\n";
    for (int i = 0; i < 3; ++i) {
        script << 3 + i << " screenshot " << dir.File(std::string(views[i]) + ".png") << "\n";
        if (i < 2) script << 3 + i << " tap-text Camera\n";
    }
    script.close();
    auto r = testsupport::RunRutmark("--screenshot " + dir.File("last.png") + " --size 480x270 --scene Map_02 --scenario " +
                                     dir.File("views.txt") + " --data-dir " + dir.Path().string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::shared_ptr<engine::Texture2D> pics[3];
    for (int i = 0; i < 3; ++i) {
        pics[i] = ReadPng(dir.File(std::string(views[i]) + ".png"));
        ASSERT_TRUE(pics[i]) << views[i] << "\n" << r.out;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            EXPECT_GT(Differing(*pics[i], *pics[j]), 0.15) << views[i] << " and " << views[j];
    // From the cab the lower part of the picture is mostly the dashboard and the wheel, darker than the
    // ground behind the car (the driver's hands and the gauges' marks are bright spots in it: the median).
    auto lowLight = [](const engine::Texture2D& t) {
        std::vector<int> light;
        for (int y = 0; y < t.height() / 6; ++y)
            for (int x = t.width() / 3; x < 2 * t.width() / 3; ++x) {
                engine::Color32 c = t.GetPixel32(x, y);
                light.push_back(c.r + c.g + c.b);
            }
        std::nth_element(light.begin(), light.begin() + long(light.size() / 2), light.end());
        return light[light.size() / 2];
    };
    EXPECT_LT(lowLight(*pics[2]), lowLight(*pics[0]) / 2);
}

}  // namespace

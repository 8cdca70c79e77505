// The shadow level chosen on the garage's settings page reaches the picture: the real executable
// under a private Xvfb, the garage photographed before and after the page is saved.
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

struct Change {
    int brighter = 0, darker = 0;
};
// Pixels that became clearly brighter or darker from a to b.
Change Compare(const engine::Texture2D& a, const engine::Texture2D& b) {
    Change c;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            engine::Color32 p = a.GetPixel32(x, y), q = b.GetPixel32(x, y);
            int d = (q.r + q.g + q.b) - (p.r + p.g + p.b);
            c.brighter += d > 30;
            c.darker += d < -30;
        }
    return c;
}

// The garage before the settings page opens and after it is saved with `tap` pressed on it; the
// stored shadow level is checked as the scenario runs.
Change PhotographAroundTheSettings(const std::string& tap, const std::string& storedShadows) {
    testsupport::TempDir dir;
    std::ofstream script(dir.File("shadows.txt"));
    // The home page has faded in by 4.5 s; 3 s after the save its loading overlay is gone.
    script << "4.5 screenshot " << dir.File("before.png") << "\n"
           << "5.0 tap-text Settings\n"
           << "5.5 expect shown Shadows\n";
    if (!tap.empty()) script << "5.5 tap-text " << tap << "\n";
    script << "5.7 tap-text Save\n"
           << "6.0 expect record SETTINGKY shadowQuality " << storedShadows << "\n"
           << "9.0 screenshot " << dir.File("after.png") << "\n";
    script.close();
    auto r = testsupport::RunRutmark("--screenshot " + dir.File("last.png") + " --size 480x270 --scenario " +
                                     dir.File("shadows.txt") + " --data-dir " + dir.Path().string());
    EXPECT_EQ(r.status, 0) << r.out;
    auto before = ReadPng(dir.File("before.png")), after = ReadPng(dir.File("after.png"));
    if (!before || !after) {
        ADD_FAILURE() << "no screenshots\n" << r.out;
        return {};
    }
    return Compare(*before, *after);
}

TEST(ShadowSettingTest, TurningShadowsOffOnTheSettingsPageLightsWhereTheyFell) {
    REQUIRE_VIRTUAL_DISPLAY();
    // Saved unchanged, the garage looks as it did; with the shadows off, what lay in them is lit.
    Change kept = PhotographAroundTheSettings("", "0.3");
    Change off = PhotographAroundTheSettings("None", "0");
    const int pixels = 480 * 270;
    EXPECT_LT(kept.brighter + kept.darker, pixels / 2000) << kept.brighter << " brighter, " << kept.darker << " darker";
    EXPECT_GT(off.brighter, pixels / 400) << off.brighter << " brighter";
    EXPECT_LT(off.darker, off.brighter / 20) << off.darker << " darker";
}

}  // namespace

// The paint chosen on the garage's paint page and a decal shot in the editor reach the picture and come
// back on the next start of the game: the real executable under a private Xvfb, run twice on one store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Color.h"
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

// Pixels of a strong cyan (hue 0.5, as the hue slider's middle gives), the sky's paler blue aside.
int Cyan(const engine::Texture2D& t) {
    int n = 0;
    for (const engine::Color32& p : t.GetPixels32()) {
        float h, s, v;
        engine::Color::RGBToHSV(p, h, s, v);
        n += std::fabs(h - 0.5f) < 0.04f && s > 0.5f && v > 0.15f;
    }
    return n;
}

testsupport::GameRun Play(const testsupport::TempDir& dir, const std::string& name, const std::string& script) {
    std::ofstream(dir.File(name + ".txt")) << script;
    return testsupport::RunRutmark("--screenshot " + dir.File(name + "-last.png") + " --size 640x360 --scenario " +
                                   dir.File(name + ".txt") + " --data-dir " + dir.Path().string());
}

TEST(CarPaintShotTest, ThePaintedCarShowsItsColourAndKeepsItAndItsDecalsAfterARestart) {
    REQUIRE_VIRTUAL_DISPLAY();
    testsupport::TempDir dir;
    // The hue slider's middle is cyan; the shade slider's middle the full colour.
    auto first = Play(dir, "first",
                      "4.4 screenshot " + dir.File("before.png") + "\n" +
                          "4.5 tap-text Paint\n"
                          "5.0 tap \"UI Root/PaintPage/Hue/Slider/Background\"\n"
                          "5.0 tap \"UI Root/PaintPage/Shade/Slider/Background\"\n"
                          "5.2 tap-text Save\n"
                          "5.5 expect record BODYCOLORKYLada_Niva_1990 HValue 0.5\n"
                          "5.5 expect record BODYCOLORKYLada_Niva_1990 SValue 1\n"
                          "6.0 tap-text Decals\n"
                          "6.5 tap-text Shoot\n"
                          "7.0 tap-text Back\n"
                          "9.5 screenshot " + dir.File("painted.png") + "\n");
    ASSERT_EQ(first.status, 0) << first.out;
    auto before = ReadPng(dir.File("before.png")), painted = ReadPng(dir.File("painted.png"));
    ASSERT_TRUE(before && painted) << first.out;
    const int pixels = 640 * 360;
    EXPECT_LT(Cyan(*before), pixels / 500);
    EXPECT_GT(Cyan(*painted), pixels / 40) << "the car in the chosen hue";
    const std::string kept = dir.File("Paint/Lada_Niva_1990.png");
    auto layer = ReadPng(kept);
    ASSERT_TRUE(layer) << "the shot's paint layer is kept";

    // The next start: the car comes back painted, and its decal layer as it was kept (exported to look).
    auto second = Play(dir, "second",
                       "4.4 screenshot " + dir.File("again.png") + "\n" +
                           "4.5 tap-text Decals\n"
                           "5.0 tap-text Export\n");
    ASSERT_EQ(second.status, 0) << second.out;
    auto again = ReadPng(dir.File("again.png"));
    ASSERT_TRUE(again);
    EXPECT_GT(Cyan(*again), pixels / 40);
    auto exported = ReadPng(dir.File("Lada_Niva_1990.png"));
    ASSERT_TRUE(exported) << second.out;
    EXPECT_EQ(exported->GetPixels32(), layer->GetPixels32());
    if (const char* keep = std::getenv("RUTMARK_KEEP_SCREENSHOT")) std::filesystem::copy_file(dir.File("painted.png"), keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

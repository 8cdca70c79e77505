// Cars players add in the data folder's mods/cars/: the example car is listed as added, bought and
// driven on Stone Ridge; a broken file, a name of the game's own car and a name that is no plain name are
// each reported with the file and left out, and the game goes on with everything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(Mods, AnAddedCarIsBoughtAndDrivenAndABrokenOneIsReportedAndLeftOut) {
    testsupport::TempDir dir;
    const fs::path cars = dir.Path() / "mods" / "cars";
    fs::create_directories(cars);
    const fs::path example = RUTMARK_SOURCE_DIR "/examples/mods/cars/Kestrel_Trail.json";
    fs::copy_file(example, cars / "Kestrel_Trail.json");
    const nlohmann::json good = nlohmann::json::parse(std::ifstream(example));
    auto variant = [&](const std::string& file, auto change) {
        nlohmann::json j = good;
        change(j);
        std::ofstream(cars / file) << j.dump();
    };
    variant("broken.json", [](auto& j) {
        j["name"] = "Broken_One";
        j["car"]["key"] = "Broken_One";
        j["car"]["engine"]["maxPower"] = "fast";
    });
    variant("clash.json", [](auto& j) { j["name"] = "Lada_Niva_1990"; });
    variant("path.json", [](auto& j) { j["name"] = "../../CARS/x"; });
    variant("samekey.json", [](auto& j) { j["name"] = "Other_One"; });
    std::ofstream(cars / "cut.json") << "{\"name\": \"Cut\", ";

    auto r = testsupport::RunRutmark("--headless --scene Main --data-dir " + testsupport::ShellWords({dir.Path().string()}) +
                                     " --scenario " RUTMARK_SOURCE_DIR "/tests/content/scenarios/buy_added_car.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string at = (cars / "").string();
    for (const std::string& line :
         {"added car left out: " + at + "broken.json: car.engine.maxPower: expected a number 10 .. 2000, found \"fast\"",
          "added car left out: " + at + "clash.json: name: the game has a car of this name; an added car cannot replace it",
          "added car left out: " + at + "path.json: name: expected a name of letters, digits, '_' and '-'",
          "added car left out: " + at + "samekey.json: car.key: another car has this key",
          "added car left out: " + at + "cut.json: "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_NE(r.out.find("Ready car Lada_Niva_1990"), std::string::npos) << "the game's own car, as before";
    EXPECT_NE(r.out.find("Ready car Kestrel_Trail"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Ready car Broken_One"), std::string::npos);
}

}  // namespace

// Upgrades bought in the garage, as a player buys them, and what they do to the car on the test track
// ("rutmark sim vehicle" reading the same store).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace {

// Runs the built program as separate processes that share nothing but a data folder: the headless
// game buys or chooses something by a scripted scenario, then the simulator drives the car from
// the same store and prints JSON. Purchases pile up in that store, so the order of calls within a
// test matters, and the figures for the unchanged car must be taken first.
const std::string kCar = "Lada_Niva_1990";

class UpgradeRunTest : public ::testing::Test {
  protected:
    // The test framework makes a new fixture for each test, so purchases last from one Buy to the
    // next but not into another test.
    testsupport::TempDir dir;

    // The garage, the upgrade page and a number of taps on one line's row.
    void Buy(const std::string& caption, int taps, const std::string& line, int stepsAfter) {
        std::string s = "3 expect scene Main\n3.2 tap-text Upgrade\n";
        // Relative times let the script grow with the number of taps.
        for (int i = 0; i < taps; ++i) s += "+0.1 tap-text \"" + caption + "\"\n";
        // The expected step is the total in the store, not the number of taps in this run.
        s += "+0.1 expect record HHFF48A577" + kCar + line + " CurrentStep " + std::to_string(stepsAfter) + "\n";
        s += "+0.1 quit\n";
        // The temporary stream closes at the end of this statement, so the script is fully written
        // before the game starts.
        std::ofstream(dir.File("buy.txt")) << s;
        auto r = testsupport::RunRutmark("--headless --data-dir " + dir.Path().string() + " --scenario " +
                                             dir.File("buy.txt"),
                                         "RUTMARK_GEO_HOST=");
        // Leaves only Buy when it fails; the calling test carries on.
        ASSERT_EQ(r.status, 0) << r.out;
    }
    nlohmann::json Accel(bool withStore) {
        auto r = testsupport::RunRutmark("sim vehicle --car " + kCar + " --test accel" +
                                             (withStore ? " --data-dir " + dir.Path().string() : ""),
                                         "", testsupport::Errors::Apart);
        EXPECT_EQ(r.status, 0) << r.err;
        // Parsing without exceptions turns bad output into a non-object, which becomes an empty
        // one here, so the checks fail with a message and not a crash.
        auto j = nlohmann::json::parse(r.out, nullptr, false);
        return j.is_object() ? j : nlohmann::json::object();
    }
    // A missing or non-numeric figure reads as 1e9, slower than any real run. It serves for plain
    // ratios too.
    static double Seconds(const nlohmann::json& j, const char* key) {
        return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 1e9;
    }
};

TEST_F(UpgradeRunTest, EngineStepsBoughtInTheGarageAndThenBoostQuickenTheCarOnTheTrack) {
    const nlohmann::json stock = Accel(false);
    // A store without purchases drives as the car is built.
    EXPECT_EQ(Accel(true), stock);

    Buy("Engine Power", 2, "ENGINE", 2);
    const nlohmann::json engine = Accel(true);
    EXPECT_LT(Seconds(engine, "t_0_100_s"), Seconds(stock, "t_0_100_s") - 1) << engine << stock;

    // The Turbo Boost row is stored under GEARBOX. The two engine steps are still in the store, so
    // this run is compared with the engine run and not with the stock car.
    Buy("Turbo Boost", 3, "GEARBOX", 3);
    const nlohmann::json boost = Accel(true);
    EXPECT_LT(Seconds(boost, "t_0_50_s"), Seconds(engine, "t_0_50_s")) << boost << engine;
    EXPECT_LT(Seconds(boost, "t_0_100_s"), Seconds(engine, "t_0_100_s") - 0.5) << boost << engine;
}

TEST_F(UpgradeRunTest, ALockedDifferentialChosenInTheGarageReachesTheCarOnTheTrack) {
    std::ofstream(dir.File("lock.txt")) << "3 tap-text \"Body Kits\"\n"
                                           "3.2 tap \"UI Root/PartsPage/Mechanic/Differential\"\n"
                                           "3.3 expect text \"UI Root/PartsPage/Mechanic/Differential/Value\" LOCK\n"
                                           "3.4 tap-text Close\n4 quit\n";
    auto game = testsupport::RunRutmark("--headless --data-dir " + dir.Path().string() + " --scenario " +
                                            dir.File("lock.txt"),
                                        "RUTMARK_GEO_HOST=");
    ASSERT_EQ(game.status, 0) << game.out;
    auto r = testsupport::RunRutmark("sim vehicle --car " + kCar + " --test diff --data-dir " + dir.Path().string(), "",
                                     testsupport::Errors::Apart);
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["stored_differential"], "LOCK") << j;
    // The lifted wheel turns with its partner, as with the lock the test sets itself.
    EXPECT_LT(Seconds(j, "stored_ratio"), 1.5) << j;
    // The same run also measures an open differential, where one wheel turns more than three times
    // as fast as the other; this shows the test can tell the two apart.
    EXPECT_GT(Seconds(j, "open_ratio"), 3) << j;
}

}  // namespace

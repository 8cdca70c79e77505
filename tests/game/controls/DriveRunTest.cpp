// The game as it is run: a scenario holding the gas on Map_02, and the driving bot lapping the map.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/RunGame.h"

namespace {

using Outcome = testsupport::GameRun;

// Runs the game headless with command line arguments and judges it by its exit status and printed
// output. Each test has its own data directory, created before the run and removed afterwards, and
// Run() passes it to the game along with the test's arguments.
class DriveRunTest : public ::testing::Test {
  protected:
    // The process id and the test name together keep test processes running side by side from
    // sharing or deleting each other's data.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("rutmark-drive-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    DriveRunTest() { std::filesystem::create_directories(dir); }
    ~DriveRunTest() override { std::filesystem::remove_all(dir); }

    Outcome Run(const std::string& args) const {
        return testsupport::RunRutmark("--headless --data-dir " + dir.string() + " " + args, "RUTMARK_GEO_HOST=");
    }
};

TEST_F(DriveRunTest, HoldingTheGasOnMap02MovesTheCar) {
    std::string scenario = std::string(RUTMARK_SOURCE_DIR) + "/tests/game/controls/scenarios/map02_gas.txt";
    Outcome r = Run("--scene Map_02 --scenario " + scenario);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Ready car"), std::string::npos) << r.out;
}

TEST_F(DriveRunTest, TheBotDrivesAroundMap02) {
    Outcome r = Run("--scene Map_02 --bot --seconds 60");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("bot: driving"), std::string::npos) << r.out;
    // The matches point into r.out rather than copying it, so r must stay alive and unchanged
    // while m is read.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(bot: drove (\d+) m, (\d+) waypoints)"))) << r.out;
    EXPECT_GT(std::stoi(m[1]), 200) << r.out;
    EXPECT_GE(std::stoi(m[2]), 4) << r.out;
}

// Two minutes on the winter map: round the snow, over the frozen lake and back, with no respawn and
// no time lost stuck, and the car still on the map at the end.
TEST_F(DriveRunTest, TheBotDrivesTheWinterMapForTwoMinutes) {
    // Unlike the Map_02 run, this one also captures the respawn count and needs it to be zero.
    Outcome r = Run("--scene Map_Snow --bot --seconds 120");
    ASSERT_EQ(r.status, 0) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"(bot: drove (\d+) m, (\d+) waypoints, (\d+) respawns)")))
        << r.out;
    EXPECT_GT(std::stoi(m[1]), 500) << r.out;
    EXPECT_GE(std::stoi(m[2]), 10) << "a lap of the route and more: " << r.out;
    EXPECT_EQ(std::stoi(m[3]), 0) << r.out;
    EXPECT_EQ(r.out.find("bot: stuck"), std::string::npos) << r.out;
    // This search overwrites m, so the distance, waypoint and respawn counts have to be checked
    // before it.
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"("car_position":\[([-0-9.]+),([-0-9.]+),([-0-9.]+)\])")))
        << r.out;
    // Captures 1 and 3 are the x and z coordinates, which must lie between 0 and 256. Capture 2 is
    // the height and is left unchecked.
    for (int axis : {1, 3}) {
        EXPECT_GT(std::stof(m[axis]), 0) << r.out;
        EXPECT_LT(std::stof(m[axis]), 256) << r.out;
    }
}

TEST_F(DriveRunTest, WithoutGasOrBotTheCarStaysPut) {
    auto file = dir / "idle.txt";
    // The temporary stream closes at the end of the statement, so the whole scenario is on disk
    // before the game starts.
    std::ofstream(file) << "2.5 mark Lada_Niva_1990\n12.5 expect moved Lada_Niva_1990 20\n";
    Outcome r = Run("--scene Map_02 --scenario " + file.string());
    // Failure is the wanted result here: the scenario expects the car to have moved, and status 1
    // with "check failed" shows that it did not.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("check failed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("bot:"), std::string::npos) << r.out;
}

}  // namespace

// "rutmark sim vehicle" as a user runs it: the real executable, one JSON line, exit codes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/RunGame.h"

namespace {

using Outcome = testsupport::GameRun;

// Prefixes the subcommand, so callers pass only its options. Errors::Apart keeps error text out of
// r.out, which the bad-argument test needs to be empty.
Outcome Sim(const std::string& args) {
    return testsupport::RunRutmark("sim vehicle " + args, "", testsupport::Errors::Apart);
}

// Parses with exceptions turned off: text that is not JSON gives a discarded value, which fails
// the is_object check instead of throwing here. The checks do not stop the test, so the value is
// returned either way.
nlohmann::json Figures(const std::string& args) {
    Outcome r = Sim(args);
    EXPECT_EQ(r.status, 0) << args;
    // Exactly one newline means one line that is also terminated.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    auto j = nlohmann::json::parse(r.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << r.out;
    return j;
}

}  // namespace

TEST(SimVehicle, AccelerationFiguresArePlausibleForA4x4) {
    auto j = Figures("--car Scout --test accel");
    EXPECT_EQ(j["car"], "Scout");
    EXPECT_EQ(j["test"], "accel");
    EXPECT_EQ(j["surface"], "DryTarmac");
    EXPECT_GT(j["t_0_50_s"].get<double>(), 2);
    EXPECT_LT(j["t_0_50_s"].get<double>(), j["t_0_100_s"].get<double>());
    EXPECT_GT(j["t_0_100_s"].get<double>(), 6);
    EXPECT_LT(j["t_0_100_s"].get<double>(), 16);
    EXPECT_GT(j["top_speed_kmh"].get<double>(), 140);
    EXPECT_LT(j["top_speed_kmh"].get<double>(), 220);

    // On ice the launch takes far longer.
    auto ice = Figures("--car Scout --test accel --surface ice");
    // Compared with the tarmac run above, so the check keeps its meaning when the car is retuned.
    EXPECT_GT(ice["t_0_50_s"].get<double>(), 2 * j["t_0_50_s"].get<double>());
    EXPECT_EQ(ice["surface"], "Ice");
}

TEST(SimVehicle, BrakeParkAndDiffFigures) {
    auto brake = Figures("--car Hauler --test brake");
    EXPECT_GT(brake["stop_distance_50_m"].get<double>(), 8);
    EXPECT_LT(brake["stop_distance_50_m"].get<double>(), 20);

    // The slope is passed in degrees and must come back unchanged in the result.
    auto park = Figures("--car Scout --test park --slope 25");
    EXPECT_EQ(park["slope_deg"], 25.0);
    EXPECT_LT(park["drift_m"].get<double>(), 0.01);

    auto diff = Figures("--car Scout --test diff");
    EXPECT_GT(diff["open_ratio"].get<double>(), 5);
    EXPECT_NEAR(diff["locked_ratio"].get<double>(), 1, 0.1);
}

TEST(SimVehicle, ClimbFindsTheSteepestSlopeAndGripDecidesIt) {
    auto dry = Figures("--car Scout --test climb");
    auto snow = Figures("--car Scout --test climb --surface snow");
    EXPECT_GT(dry["max_slope_deg"].get<int>(), 25);
    EXPECT_LT(dry["max_slope_deg"].get<int>(), 55);
    // Car and test are the same in both runs, so only the surface can lower the figure.
    EXPECT_LT(snow["max_slope_deg"].get<int>(), dry["max_slope_deg"].get<int>());
    EXPECT_GT(snow["max_slope_deg"].get<int>(), 5);
}

TEST(SimVehicle, BadArgumentsExitWithUsage) {
    // Each entry spoils one thing, such as a missing test, an unknown name, a slope of 95 or an
    // option without its value.
    for (const char* args : {"", "--test fly", "--car NoSuchCar --test park", "--test park --surface lava",
                             "--test park --slope 95", "--test", "--frobnicate 1 --test park",
                             "--test accel --range mid"}) {
        // Calls Sim directly, because Figures would expect status 0 and a JSON line.
        Outcome r = Sim(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;  // nothing on stdout
    }
}

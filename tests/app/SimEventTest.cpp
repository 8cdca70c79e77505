// rutmark sim event: the driving bot runs each kind of event on Stone Ridge (and the race on Mud Valley)
// from a new player's start to the finish, and the coins the result panel shows are in the store;
// a store of one's own keeps the result; bad arguments exit 2.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace {

using testsupport::RunRutmark;

using testsupport::LastJsonLine;

struct Kind {
    const char* map;
    const char* mode;
    float award;  // the finish gate's level progress, a first award for a new player
};

// Each parameter is a whole run of the game with no --data-dir, which is why every case starts
// from a new player's 50000 coins and level 1.
class SimEventKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(SimEventKinds, TheBotFinishesAndTheCoinsThePanelShowsArePaid) {
    const Kind k = GetParam();
    // Errors are asked for apart, so the JSON is looked for in r.out alone and r.err only helps to
    // explain a failed status.
    auto r = RunRutmark(std::string("sim event --map ") + k.map + " --mode " + k.mode, "",
                        testsupport::Errors::Apart);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto j = LastJsonLine(r.out);
    // Stops the test before the lookups below. j is const, and for a const object nlohmann's
    // operator[] has no defined result when the key is absent, so each key read here must be in
    // the output.
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["map"], k.map);
    EXPECT_EQ(j["mode"], k.mode);
    EXPECT_EQ(j["finished"], true) << r.out;
    EXPECT_EQ(j["game_over"], false);
    EXPECT_GE(j["stars"].get<int>(), 1);
    EXPECT_LE(j["stars"].get<int>(), 3);
    EXPECT_GT(j["time_used_s"].get<double>(), 0);
    EXPECT_EQ(j["coins_before"], 50000) << "a new player";
    EXPECT_GT(j["total"].get<double>(), 0);
    // The total may have a fraction but the store gains whole coins, cut and not rounded: a total
    // of 812.9 must add 812.
    EXPECT_EQ(j["coins_after"].get<int>() - j["coins_before"].get<int>(),
              int(std::trunc(j["total"].get<double>())))
        << r.out;
    EXPECT_EQ(j["level_before"], 1);
    EXPECT_FLOAT_EQ(j["level_up_value_after"].get<float>(), k.award);
    EXPECT_GE(j["damage"].get<double>(), 0);
    EXPECT_GE(j["penalty_s"].get<int>(), 0);
}

// The last argument names each case from map and mode, such as Map_02_RACING. GoogleTest wants
// these names unique and made of letters, digits and underscores, so a new row needs a pair not
// yet listed.
INSTANTIATE_TEST_SUITE_P(
    Events, SimEventKinds,
    ::testing::Values(Kind{"Map_02", "HILLCLIMBING", 0.35f}, Kind{"Map_02", "ROCKCLIMBING", 0.4f},
                      Kind{"Map_02", "RACING", 0.3f}, Kind{"Mud_Valley", "RACING", 0.3f}),
    [](const ::testing::TestParamInfo<Kind>& p) { return std::string(p.param.map) + "_" + p.param.mode; });

TEST(SimEvent, AStoreOfOnesOwnKeepsTheResultAndTheSameFinishAgainGivesAQuarter) {
    testsupport::TempDir dir;
    // Seeded with 1000, unlike a new player's 50000, so coins_before below shows that the run read
    // this folder.
    auto set = RunRutmark("save set MCASE MoneyCase '{\"Coin\": 1000}' --data-dir " + dir.Path().string());
    ASSERT_EQ(set.status, 0) << set.out;
    auto first = RunRutmark("sim event --map Map_02 --mode HILLCLIMBING --data-dir " + dir.Path().string(),
                            "", testsupport::Errors::Apart);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const auto a = LastJsonLine(first.out);
    EXPECT_EQ(a["coins_before"], 1000);
    auto second = RunRutmark("sim event --map Map_02 --mode HILLCLIMBING --data-dir " + dir.Path().string(),
                             "", testsupport::Errors::Apart);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    const auto b = LastJsonLine(second.out);
    // The second run must start from what the first one left in the folder, which proves that the
    // result was written and not just reported.
    EXPECT_EQ(b["coins_before"], a["coins_after"]);
    EXPECT_EQ(b["finished"], true);
    // The first finish gives 0.35 and the repeat a quarter of that, 0.0875, so the progress adds
    // up to 0.4375.
    EXPECT_NEAR(b["level_up_value_after"].get<double>(), 0.35 + 0.35 * 0.25, 1e-4);
}

TEST(SimEvent, BadArgumentsExitTwoAndSayWhy) {
    // Each row holds a single mistake and is otherwise valid, so the expected words can only come
    // from the check it is meant for.
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"sim event --mode RACING", "--map is required"},
        {"sim event --map Map_02", "--mode needs"},
        {"sim event --map Map_02 --mode DRIFTING", "not 'DRIFTING'"},
        {"sim event --map Nowhere --mode RACING", "no map named 'Nowhere'"},
        {"sim event --map Mud_Valley --mode HILLCLIMBING", "Mud_Valley has no HILLCLIMBING event"},
        {"sim event --map Map_02 --mode RACING --car Trabant", "no car named 'Trabant'"},
        {"sim event --map Map_02 --mode RACING --seed -4", "--seed needs"},
        {"sim event --map Map_02 --mode RACING --laps 3", "unknown option '--laps'"},
        {"sim event --map Map_02 --mode RACING --data-dir", "--data-dir needs a folder"},
    };
    for (const Case& c : cases) {
        auto r = RunRutmark(c.args);
        // The checks here don't stop the loop, so one wrong row doesn't hide the rows after it.
        // The message and the usage line are both searched for in r.out, as this call doesn't ask
        // for errors apart.
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find("usage: rutmark sim event"), std::string::npos) << r.out;
    }
}

}  // namespace

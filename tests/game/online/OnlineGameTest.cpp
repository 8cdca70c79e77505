// The headless game against the real rutmark-service: what a player's runs (a car bought, a map opened)
// leave in the service's store, read back through its summary and dashboard figures; and the same run
// with the service gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/HttpTestServer.h"
#include "support/RunGame.h"
#include "support/ServiceProcess.h"
#include "support/TestPictures.h"
#include "support/TempDir.h"

namespace {

using testsupport::HttpReply;
using testsupport::HttpRequestSeen;

// A player who has the coins buys the Jeep on the garage's home page.
constexpr const char* kBuy = R"(3 expect scene Main
3 tap-text "<"
3.5 tap-text "Buy"
4 tap-text "Confirm"
)";
// From the garage through the map page and the loader scene to a map and back: Main, Map_02 and Main
// again are opened, and the map page reports the map.
constexpr const char* kPlay = R"(5 expect scene Main
+0 tap-text "Play"
+0.5 tap-text "Stone Ridge"
+1 expect scene LoaderPage
+0.5 tap "UI Root/Loading/Continue"
+0.5 expect scene Map_02
+1.7 tap "UI Root/Hud/MainMenu"
+1 tap "UI Root/Loading/Continue"
+0.3 expect scene Main
+0 expect pref string LCDv2 TR
)";

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
    return t;
}

// The runs go to a service on SQLite, or on PostgreSQL: a server of the suite's own (the service
// tests' script starts it), a fresh schema for each test.
class OnlineGame : public testing::TestWithParam<std::string> {
  protected:
    // The server starts with the first test that needs it and stops with the suite.
    static void StartServer() {
        if (pgState_) return;
        pgState_ = std::make_unique<testsupport::TempDir>();
        std::string start = "bash " + Script() + " start " + pgState_->Path().string() + " >/dev/null";
        pgStarted_ = std::system(start.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        if (!pgState_) return;
        std::string stop = "bash " + Script() + " stop " + pgState_->Path().string();
        [[maybe_unused]] int rc = std::system(stop.c_str());
        pgState_.reset();
    }
    static std::string Script() { return std::string(RUTMARK_SOURCE_DIR) + "/tests/service/postgres.sh"; }

    void SetUp() override {
        std::ofstream(scratch.File("buy.txt")) << kBuy << kPlay;
        std::ofstream(scratch.File("play.txt")) << kPlay;
        std::filesystem::create_directories(scratch.Path() / "game");
        if (GetParam() != "postgres") return;
        StartServer();
        if (std::filesystem::exists(pgState_->Path() / "missing"))
            GTEST_SKIP() << ReadAll(pgState_->Path() / "missing");
        ASSERT_TRUE(pgStarted_) << "the PostgreSQL test server did not start";
        std::string conninfo = ReadAll(pgState_->Path() / "conninfo");
        std::string schema = "g" + std::to_string(getpid()) + "_" + std::to_string(schemas_++);
        std::string make = "psql -q \"" + conninfo + "\" -c 'CREATE SCHEMA " + schema + "' >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        storeArgs = {"--store", "postgres", "--postgres", conninfo + " options='-c search_path=" + schema + "'"};
    }
    // Where a service keeps its messages: its data folder, and the database for PostgreSQL.
    std::vector<std::string> ServiceArgs() const {
        std::vector<std::string> args{"--data", scratch.File("service")};
        args.insert(args.end(), storeArgs.begin(), storeArgs.end());
        return args;
    }
    // One run of the headless game: the scenario file "buy.txt" or "play.txt".
    testsupport::GameRun Play(const std::string& serviceHost, const std::string& scenario = "play.txt") {
        return testsupport::RunRutmark(
            "--headless --data-dir " + scratch.File("game") + " --scenario " + scratch.File(scenario),
            "RUTMARK_GEO_HOST=" + geo.Host() + " RUTMARK_SERVICE_HOST=" + serviceHost);
    }

    static inline std::unique_ptr<testsupport::TempDir> pgState_;
    static inline bool pgStarted_ = false;
    static inline int schemas_ = 0;
    std::vector<std::string> storeArgs;
    testsupport::TempDir scratch;
    testsupport::HttpTestServer geo{[](const HttpRequestSeen& r) {
        return r.target == "/line" ? HttpReply::Text("success\nTurkey\nTR\nIstanbul\n") : HttpReply::Text("", 404);
    }};
};

TEST_P(OnlineGame, TheServiceKeepsEachRunsMessagesTheMapOpenedAndTheCarBought) {
    testsupport::ServiceProcess service(RUTMARK_SERVICE_BINARY, ServiceArgs());
    auto coins = testsupport::RunRutmark("save set MCASE MoneyCase '{\"Coin\":100000}' --data-dir " + scratch.File("game"));
    ASSERT_EQ(coins.status, 0) << coins.out;
    for (const char* scenario : {"buy.txt", "play.txt"}) {
        auto r = Play(service.Host(), scenario);
        ASSERT_EQ(r.status, 0) << scenario << ": " << r.out;
        EXPECT_EQ(r.out.find("no game web service host"), std::string::npos);
    }
    nlohmann::json summary = nlohmann::json::parse(service.Get("/api/summary"));
    EXPECT_EQ(summary["init"], 2);
    EXPECT_EQ(summary["gamesession"], 2);
    EXPECT_EQ(summary["live"], 6);
    EXPECT_EQ(summary["step"], 0);
    EXPECT_EQ(summary["sreport"], 3);
    EXPECT_EQ(summary["reports"], nlohmann::json({{"BUYCAR", 1}, {"LOMAP", 2}}));

    nlohmann::json figures = nlohmann::json::parse(service.Get("/api/dashboard"));
    EXPECT_EQ(figures["installs"], 1);  // both runs are one install
    EXPECT_EQ(figures["scenes"], nlohmann::json::parse(R"([{"name": "Main", "count": 4},
                                                           {"name": "Map_02", "count": 2}])"));
    EXPECT_EQ(figures["maps"], nlohmann::json::parse(R"([{"name": "Map_02", "count": 2}])"));
    EXPECT_EQ(figures["cars"], nlohmann::json::parse(R"([{"name": "Jeep_Grand_Cherokee_1998", "count": 1}])"));
    ASSERT_EQ(figures["sessionsPerDay"].size(), 1u);
    EXPECT_EQ(figures["sessionsPerDay"][0]["count"], 2);
    EXPECT_EQ(service.Stop(), 0);
}

TEST_P(OnlineGame, WithTheServiceStoppedTheGameRunsTheSame) {
    std::string host;
    {
        testsupport::ServiceProcess service(RUTMARK_SERVICE_BINARY, ServiceArgs());
        host = service.Host();
    }
    auto r = Play(host);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("exception"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("telemetry"), std::string::npos) << r.out;

    // Started again on its store, the service has nothing of that run: nothing was kept to be sent
    // again later.
    testsupport::ServiceProcess again(RUTMARK_SERVICE_BINARY, ServiceArgs());
    nlohmann::json summary = nlohmann::json::parse(again.Get("/api/summary"));
    for (const char* kind : {"init", "gamesession", "live", "step", "sreport"}) EXPECT_EQ(summary[kind], 0) << kind;
    ASSERT_EQ(Play(again.Host()).status, 0);
    summary = nlohmann::json::parse(again.Get("/api/summary"));
    EXPECT_EQ(summary["init"], 1);
    EXPECT_EQ(summary["gamesession"], 1);
    EXPECT_EQ(summary["live"], 3);
    EXPECT_EQ(summary["reports"], nlohmann::json({{"LOMAP", 1}}));
}

// The garage with the service's notices: the rating offer it enables, with its picture, and the
// newer version it announces, whose notice slides in 5 s after its picture arrived.
TEST(OnlineGarage, TheServicesRatingOfferPaysAndItsUpdateNoticeShowsWithItsPicture) {
    testsupport::TempDir scratch;
    const std::filesystem::path files = scratch.Path() / "service" / "files";
    std::filesystem::create_directories(files / "img" / "update");
    std::ofstream(files / "update.txt") << " 2\n";
    std::ofstream(files / "vesko.txt") << "*\n";
    std::ofstream(files / "img" / "update" / "v2.jpg", std::ios::binary) << testsupport::FlatJpeg(64, 36, 30, 90, 160);
    std::ofstream(files / "img" / "rts.jpg", std::ios::binary) << testsupport::FlatJpeg(64, 36, 200, 150, 30);
    std::ofstream(scratch.File("offers.txt")) << R"(1.0 expect shown "Rate us and get 50,000 coins"
1.0 tap-text Rate
1.5 expect record MCASE Coin 100000
1.5 expect pref int rtusV23 1
1.5 expect not-shown "Rate us and get"
1.5 expect not-shown "A new version is available"
7.0 expect shown "A new version is available"
7.0 tap-text Close
8.0 expect not-shown "A new version is available"
8.0 tap-text Update
8.5 expect shown "A new version is available"
)";
    testsupport::ServiceProcess service(RUTMARK_SERVICE_BINARY, {"--data", scratch.File("service")});
    auto r = testsupport::RunRutmark("--headless --scene Main --data-dir " + scratch.File("game") + " --scenario " +
                                         scratch.File("offers.txt"),
                                     "RUTMARK_GEO_HOST= RUTMARK_SERVICE_HOST=" + service.Host());
    EXPECT_EQ(r.status, 0) << r.out;
    // A second visit asks nothing again: one offer per install.
    std::ofstream(scratch.File("again.txt")) << "2.0 expect not-shown \"Rate us and get\"\n";
    r = testsupport::RunRutmark("--headless --scene Main --data-dir " + scratch.File("game") + " --scenario " +
                                    scratch.File("again.txt"),
                                "RUTMARK_GEO_HOST= RUTMARK_SERVICE_HOST=" + service.Host());
    EXPECT_EQ(r.status, 0) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Stores, OnlineGame, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace

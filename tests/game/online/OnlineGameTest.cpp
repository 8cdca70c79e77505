// The headless game against the real rutmark-service: what a player's runs leave in the service's
// store, read back through its summary and dashboard figures; and the same runs with the service gone.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/HttpTestServer.h"
#include "support/RunGame.h"
#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace {

using testsupport::HttpReply;
using testsupport::HttpRequestSeen;

// From the garage to a map through the loader scene and back: Main, Map_02 and Main again are opened.
constexpr const char* kScenario = R"(3 expect scene Main
3 tap "UI Root/Maps/Map_02"
4 expect scene LoaderPage
5 tap "UI Root/Loading/Continue"
5.5 expect scene Map_02
7.2 tap "UI Root/Hud/MainMenu"
8.2 tap "UI Root/Loading/Continue"
8.5 expect scene Main
8.5 expect pref string LCDv2 TR
)";

class OnlineGame : public testing::Test {
  protected:
    OnlineGame() {
        std::ofstream(scratch.File("scenario.txt")) << kScenario;
        std::filesystem::create_directories(scratch.Path() / "game");
    }
    testsupport::GameRun Play(const std::string& serviceHost) {
        return testsupport::RunRutmark(
            "--headless --data-dir " + scratch.File("game") + " --scenario " + scratch.File("scenario.txt"),
            "RUTMARK_GEO_HOST=" + geo.Host() + " RUTMARK_SERVICE_HOST=" + serviceHost);
    }

    testsupport::TempDir scratch;
    testsupport::HttpTestServer geo{[](const HttpRequestSeen& r) {
        return r.target == "/line" ? HttpReply::Text("success\nTurkey\nTR\nIstanbul\n") : HttpReply::Text("", 404);
    }};
};

TEST_F(OnlineGame, TheServiceKeepsEachRunsInitSessionAndALiveMessagePerSceneOpened) {
    testsupport::ServiceProcess service(RUTMARK_SERVICE_BINARY, {"--data", scratch.File("service")});
    for (int run = 1; run <= 2; ++run) {
        auto r = Play(service.Host());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("no game web service host"), std::string::npos);
    }
    nlohmann::json summary = nlohmann::json::parse(service.Get("/api/summary"));
    EXPECT_EQ(summary["init"], 2);
    EXPECT_EQ(summary["gamesession"], 2);
    EXPECT_EQ(summary["live"], 6);
    EXPECT_EQ(summary["step"], 0);

    nlohmann::json figures = nlohmann::json::parse(service.Get("/api/dashboard"));
    EXPECT_EQ(figures["installs"], 1);  // both runs are one install
    EXPECT_EQ(figures["scenes"], nlohmann::json::parse(R"([{"name": "Main", "count": 4},
                                                           {"name": "Map_02", "count": 2}])"));
    ASSERT_EQ(figures["sessionsPerDay"].size(), 1u);
    EXPECT_EQ(figures["sessionsPerDay"][0]["count"], 2);
    EXPECT_EQ(service.Stop(), 0);
}

TEST_F(OnlineGame, WithTheServiceStoppedTheGameRunsTheSame) {
    std::string host;
    {
        testsupport::ServiceProcess service(RUTMARK_SERVICE_BINARY, {"--data", scratch.File("service")});
        host = service.Host();
    }
    auto r = Play(host);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("exception"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("telemetry"), std::string::npos) << r.out;

    // Started again on its store, the service has nothing of that run: nothing was kept to be sent
    // again later.
    testsupport::ServiceProcess again(RUTMARK_SERVICE_BINARY, {"--data", scratch.File("service")});
    nlohmann::json summary = nlohmann::json::parse(again.Get("/api/summary"));
    for (const char* kind : {"init", "gamesession", "live", "step", "sreport"}) EXPECT_EQ(summary[kind], 0) << kind;
    ASSERT_EQ(Play(again.Host()).status, 0);
    summary = nlohmann::json::parse(again.Get("/api/summary"));
    EXPECT_EQ(summary["init"], 1);
    EXPECT_EQ(summary["gamesession"], 1);
    EXPECT_EQ(summary["live"], 3);
}

}  // namespace

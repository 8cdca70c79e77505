// The first scene's start-up: session count, screen size, location code, social SDK time-out,
// expansion file, and the load of the garage.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "FlowFixture.h"
#include "engine/core/Application.h"
#include "engine/services/ExpansionFile.h"
#include "game/data/DB.h"
#include "game/flow/GameStartLoading.h"
#include "game/flow/GetLocaleCode.h"
#include "game/online/VardoServices.h"
#include "support/HttpTestServer.h"

namespace {

using namespace flowtest;
using testsupport::HttpReply;
using testsupport::HttpRequestSeen;
using testsupport::HttpTestServer;

const std::string kStatus = "UI Root/Startup/Status";

class StartupTest : public FlowTest {
  protected:
    void StartGame() { e.LoadSceneAsync(content::FirstScene(), true); }
    // Runs until the first scene is active and has had its first frame.
    void StartGameAndRunItsFirstFrame() {
        StartGame();
        ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == "Startup"; }, 1));
        Frames(1);
    }
};

TEST_F(StartupTest, CountsTheSessionStoresTheScreenAndReachesTheGarage) {
    engine::Settings::Set("social.initDelay", "0.5");
    engine::PlayerPrefs::SetInt("SESSIONCOUNTER", 4);
    StartGameAndRunItsFirstFrame();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("sW"), engine::Screen::width());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("sH"), engine::Screen::height());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SESSIONCOUNTER"), 5);

    // No geolocation host: the lookup fails at once and "ERR" is stored and handed to telemetry.
    EXPECT_EQ(Text(kStatus), "Init [3/2]");
    EXPECT_EQ(engine::PlayerPrefs::GetString("LCDv2", "<none>"), "ERR");
    ASSERT_TRUE(VardoServices::Srv);
    EXPECT_EQ(VardoServices::Srv->LocationCode, "ERR");

    // The SDK answers after 0.5 s; "Init [3/3]" gives way to "Loading..." in that same frame.
    double located = e.clock.time;
    double loading = TimeWhenText(kStatus, "Loading...", 1);
    EXPECT_NEAR(loading - located, 0.5, 2.5 / 60);
    EXPECT_TRUE(ConsoleHas("social: initialised"));
    ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == "Main"; }, 1));
    // The telemetry client came along; the session was counted once.
    EXPECT_TRUE(VardoServices::Srv);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SESSIONCOUNTER"), 5);
}

TEST_F(StartupTest, ASilentSdkReleasesTheLoadFourSecondsAfterTheLocation) {
    engine::Settings::Set("social.initDelay", "never");
    StartGame();
    double located = TimeWhenText(kStatus, "Init [3/2]", 1);
    ASSERT_GT(located, 0);
    bool sawSdk = false;
    while (Text(kStatus) != "Loading..." && e.clock.time < located + 5) {
        Frames(1);
        sawSdk |= Text(kStatus) == "Init [3/3]";
    }
    EXPECT_FALSE(sawSdk);
    EXPECT_NEAR(e.clock.time - located, GameStartLoading::kSdkTimeOut, 1.5 / 60);
    EXPECT_TRUE(e.RunUntil([&] { return ActiveScene() == "Main"; }, 1));
}

TEST_F(StartupTest, ALateSdkAnswerAfterTheTimeOutChangesNothing) {
    engine::Settings::Set("social.initDelay", "6");
    StartGame();
    ASSERT_GT(TimeWhenText(kStatus, "Loading...", 5), 0);
    // The garage is open before the SDK answers; its answer must not reach the gone scene.
    Seconds(3);
    EXPECT_EQ(ActiveScene(), "Main");
    EXPECT_FALSE(ConsoleHas("exception"));
}

TEST_F(StartupTest, WithoutTheExpansionFileTheStartUpWaits) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Settings::Set("social.initDelay", "0.1");
    StartGame();
    Seconds(8);
    EXPECT_EQ(ActiveScene(), "Startup");
    EXPECT_EQ(Text(kStatus), "Init [3/3]");

    // The file arrives: the start-up goes on.
    std::ofstream(engine::ExpansionFileDownloader::MainFilePath()) << "obb";
    EXPECT_TRUE(e.RunUntil([&] { return ActiveScene() == "Main"; }, 2));
}

TEST_F(StartupTest, AStoredLocationCodeIsUsedWithoutALookup) {
    HttpTestServer server([](const HttpRequestSeen&) { return HttpReply::Text("a\nb\nDE\n"); });
    engine::Settings::Set("geo.host", server.Host());
    DB::SetLocation("TR");
    StartGameAndRunItsFirstFrame();
    // The resolver's first frame sets the code; the driver sees it in that same frame's update.
    EXPECT_EQ(Text(kStatus), "Init [3/2]");
    EXPECT_EQ(GetLocaleCode::Location->LocationCode, "TR");
    EXPECT_EQ(VardoServices::Srv->LocationCode, "TR");
    Seconds(1);
    EXPECT_EQ(server.RequestCount(), 0u);
}

struct LookupCase {
    const char* name;
    int status;
    std::string reply;
    const char* code;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name << " (HTTP " << c.status << ")"; }

class LocationLookupTest : public StartupTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LocationLookupTest, TheThirdLineIsTheCodeAndAnythingElseIsErr) {
    const LookupCase& c = GetParam();
    HttpTestServer server([&c](const HttpRequestSeen& r) {
        return r.target == "/line" ? HttpReply::Text(c.reply, c.status) : HttpReply::Text("", 404);
    });
    engine::Settings::Set("geo.host", server.Host());
    StartGame();
    ASSERT_GT(TimeWhenText(kStatus, "Init [3/2]", 2), 0);
    Frames(1);
    EXPECT_EQ(GetLocaleCode::Location->LocationCode, c.code);
    EXPECT_EQ(DB::LCode(), c.code);
    EXPECT_EQ(VardoServices::Srv->LocationCode, c.code);
    EXPECT_EQ(server.RequestCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LocationLookupTest,
    ::testing::Values(LookupCase{"ThreeLines", 200, "success\nTurkey\nTR\nIstanbul\n", "TR"},
                      LookupCase{"CarriageReturnsAndBlankLines", 200, "success\r\n\r\nGermany\r\n\r\nDE\r\n",
                                 "DE"},
                      LookupCase{"TwoLines", 200, "success\nTurkey\n", "ERR"},
                      LookupCase{"Empty", 200, "", "ERR"}, LookupCase{"HttpError", 503, "a\nb\nTR\n", "ERR"},
                      // Only a country code is kept; anything else would be stored for good.
                      LookupCase{"HugeThirdLine", 200, "success\nTurkey\n" + std::string(8 << 20, 'T') + "\n", "ERR"},
                      LookupCase{"Nul", 200, std::string("success\nTurkey\nT\0R\n", 19), "ERR"},
                      LookupCase{"HighByte", 200, "success\nTurkey\nT\xFF\n", "ERR"},
                      LookupCase{"Markup", 200, "success\nTurkey\n<b>TR</b>\n", "ERR"},
                      LookupCase{"LowerCase", 200, "success\nTurkey\ntr\n", "ERR"},
                      LookupCase{"BlanksAround", 200, "success\nTurkey\n TR\t\n", "TR"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LocaleReply, SplitsOnEitherLineBreakAndDropsEmptyEntries) {
    EXPECT_EQ(GetLocaleCode::CodeFromReply("a\rb\nDE"), "DE");
    EXPECT_EQ(GetLocaleCode::CodeFromReply("\n\n\na\n\nb\n"), "ERR");
    EXPECT_EQ(GetLocaleCode::CodeFromReply("a\n\nb\r\nDE\rFR"), "DE");
}

TEST_F(StartupTest, AStoredCodeThatIsNoCountryCodeIsLookedUpAgain) {
    HttpTestServer server([](const HttpRequestSeen&) { return HttpReply::Text("success\nGermany\nDE\n"); });
    engine::Settings::Set("geo.host", server.Host());
    DB::SetLocation("<script>");
    StartGame();
    ASSERT_TRUE(e.RunUntil([&] { return DB::LCode() == "DE"; }, 2));
    EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(StartupTest, AFailedLookupIsRepeatedAtTheNextStart) {
    engine::Settings::Set("social.initDelay", "0");
    StartGame();
    ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == "Main"; }, 2));
    EXPECT_EQ(DB::LCode(), "ERR");

    HttpTestServer server([](const HttpRequestSeen&) { return HttpReply::Text("ok\nFrance\nFR\n"); });
    engine::Settings::Set("geo.host", server.Host());
    StartGame();
    ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == "Startup"; }, 1));
    ASSERT_TRUE(e.RunUntil([&] { return DB::LCode() == "FR"; }, 1));
    EXPECT_EQ(server.RequestCount(), 1u);
    // The telemetry client of the first start lives on, and a second one made by the scene went away.
    Frames(2);
    EXPECT_EQ(engine::FindObjectsOfType<VardoServices>().size(), 1u);
    EXPECT_EQ(VardoServices::Srv->LocationCode, "FR");
}

}  // namespace

// The telemetry client against a local HTTP server on the simulated clock: what it sends, when, with
// which fields, and that it sends each message once whatever the service answers.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Scene.h"
#include "engine/net/WebForm.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/online/VardoServices.h"
#include "support/HttpTestServer.h"

namespace {

using testsupport::HttpReply;
using testsupport::HttpRequestSeen;
using testsupport::HttpTestServer;
using Fields = std::vector<engine::WebForm::Field>;

// Two plain scenes; the first holds the telemetry client, as the game's first scene does.
void RegisterTelemetryScenes() {
    engine::SceneManager::RegisterScene("TelemetryA", [](engine::Scene&) {
        engine::GameObject::Create("VardoServices")->AddComponent<VardoServices>();
    });
    engine::SceneManager::RegisterScene("TelemetryB", [](engine::Scene&) {
        engine::GameObject::Create("VardoServices")->AddComponent<VardoServices>();
        engine::GameObject::Create("Ground");
    });
}

class Telemetry : public flowtest::FlowTest {
  protected:
    explicit Telemetry(int status = 200)
        : server([status](const HttpRequestSeen&) { return HttpReply::Text("OK", status); }) {
        RegisterTelemetryScenes();
        engine::Settings::Set(online::kServiceHostSetting, server.Host());
        Open("TelemetryA");
        vs = VardoServices::Srv.get();
    }
    // The requests seen so far: path and decoded form.
    std::vector<std::pair<std::string, Fields>> Sent() const {
        std::vector<std::pair<std::string, Fields>> out;
        for (const auto& r : server.Requests()) out.emplace_back(r.target, engine::WebForm::Decode(r.body));
        return out;
    }
    // The forms posted to one path, in the order they arrived.
    std::vector<Fields> To(const std::string& path) const {
        std::vector<Fields> out;
        for (const auto& r : server.Requests())
            if (r.target == path) out.push_back(engine::WebForm::Decode(r.body));
        return out;
    }
    // Requests sent in one frame travel side by side, so their arrival order is not theirs: the
    // count per path.
    std::map<std::string, int> Counts() const {
        std::map<std::string, int> out;
        for (const auto& r : server.Requests()) ++out[r.target];
        return out;
    }
    // A scene change sends from inside the change; the frame after it has the reply.
    void OpenScene(const std::string& scene) {
        Open(scene);
        Frames(1);
    }
    // Runs until the clock reads t.
    void Until(double t) { Seconds(t - e.clock.time); }

    HttpTestServer server;
    VardoServices* vs = nullptr;
};

using C = std::map<std::string, int>;

TEST_F(Telemetry, InitAndSessionTwoSecondsAfterTheCodeThenALiveMessageEveryTwoMinutes) {
    ASSERT_TRUE(vs);
    double t0 = e.clock.time;
    vs->ExternalStart("TR");
    Until(t0 + 1.95);
    EXPECT_TRUE(Sent().empty());
    Until(t0 + 2.1);
    std::string id = DB::GetID();
    EXPECT_EQ(Counts(), (C{{"/init.aspx", 1}, {"/gamesession.aspx", 1}}));
    EXPECT_EQ(To("/init.aspx"),
              (std::vector<Fields>{{{"LCODE", "TR"}, {"SCENE_NAME", "TelemetryA"}, {"UGUID", id}, {"RPLATFORM", "ANDROID"}}}));
    EXPECT_EQ(To("/gamesession.aspx"), (std::vector<Fields>{{{"UGUID", id}, {"RPLATFORM", "ANDROID"}, {"LCODE", "TR"}}}));
    EXPECT_EQ(vs->GUID, id);

    Until(t0 + 2 + 119.9);
    EXPECT_EQ(Sent().size(), 2u);
    Until(t0 + 2 + 120.1);
    EXPECT_EQ(To("/live.aspx"), (std::vector<Fields>{{{"SCENE_NAME", "TelemetryA"}, {"UGUID", id}}}));
    Until(t0 + 2 + 240.1);
    EXPECT_EQ(Counts(), (C{{"/init.aspx", 1}, {"/gamesession.aspx", 1}, {"/live.aspx", 2}}));
}

TEST_F(Telemetry, EachSceneOpenedButTheLoaderSendsALiveMessageAndTheTimerKeepsItsBeat) {
    double t0 = e.clock.time;
    vs->ExternalStart("TR");
    // In the first two seconds there is no install identifier yet.
    OpenScene("TelemetryB");
    EXPECT_EQ(Sent(), (std::vector<std::pair<std::string, Fields>>{
                          {"/live.aspx", {{"SCENE_NAME", "TelemetryB"}, {"UGUID", ""}}}}));
    // The scene change did not put off the init.
    Until(t0 + 2.1);
    EXPECT_EQ(Counts(), (C{{"/live.aspx", 1}, {"/init.aspx", 1}, {"/gamesession.aspx", 1}}));

    OpenScene("LoaderPage");
    Frames(5);
    EXPECT_EQ(Sent().size(), 3u);
    OpenScene("TelemetryA");
    ASSERT_EQ(Sent().size(), 4u);
    EXPECT_EQ(Sent()[3].second, (Fields{{"SCENE_NAME", "TelemetryA"}, {"UGUID", DB::GetID()}}));
    // The timed message still comes two minutes after the init.
    Until(t0 + 2 + 120.1);
    EXPECT_EQ(Sent().size(), 5u);
    // The one client lives on; TelemetryB's own copy removed itself.
    EXPECT_EQ(VardoServices::Srv.get(), vs);
    EXPECT_EQ(e.FindObjectsOfType<VardoServices>().size(), 1u);
}

TEST_F(Telemetry, WithAnEmptyLocationCodeNothingIsSentOnTheTimer) {
    vs->ExternalStart("");
    Seconds(250);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Telemetry, ReportsAndNumberedStepsThatGoOnAcrossRuns) {
    // A frame between the sends keeps their order on the wire.
    vs->SendReportData("LOMAP", "Map_02");
    Frames(1);
    vs->SendGameStep("first gate");
    Frames(1);
    vs->SendGameStep("second gate");
    Frames(1);
    // The next run of the game opens the same store.
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
    vs->SendGameStep("third gate");
    Frames(1);
    std::string id = DB::GetID();
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].first, "/sreport.aspx");
    // No init yet: the report goes with the identifier the client has, none.
    EXPECT_EQ(sent[0].second,
              (Fields{{"UGUID", ""}, {"REPORT_CODE", "LOMAP"}, {"REPORT_STR", "Map_02"}, {"RPLATFORM", "ANDROID"}}));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(sent[i].first, "/step.aspx");
        EXPECT_EQ(sent[i].second[0], (engine::WebForm::Field{"UGUID", id}));
        EXPECT_EQ(sent[i].second[2], (engine::WebForm::Field{"STEP_NO", std::to_string(i)}));
    }
    EXPECT_EQ(sent[3].second[1].second, "third gate");
}

TEST_F(Telemetry, WithoutAHostNothingIsSentAndTheConsoleSaysSoOnce) {
    engine::Settings::Unset(online::kServiceHostSetting);
    vs->ExternalStart("TR");
    Seconds(125);
    vs->SendReportData("BUYCAR", "Lada_Niva_1990");
    OpenScene("TelemetryB");
    EXPECT_TRUE(Sent().empty());
    int said = 0;
    for (const auto& line : console) said += line.find("no game web service host") != std::string::npos;
    EXPECT_EQ(said, 1);
}

class FailingService : public Telemetry {
  protected:
    FailingService() : Telemetry(503) {}
};

TEST_F(FailingService, EachMessageIsSentOnceWhateverTheServiceAnswers) {
    double t0 = e.clock.time;
    vs->ExternalStart("TR");
    Until(t0 + 3);
    OpenScene("TelemetryB");
    vs->SendReportData("ENDEVNT", "RACING");
    Until(t0 + 2 + 120.5);
    EXPECT_EQ(Counts(), (C{{"/init.aspx", 1}, {"/gamesession.aspx", 1}, {"/live.aspx", 2}, {"/sreport.aspx", 1}}));
    EXPECT_FALSE(ConsoleHas("exception"));
}

TEST(TelemetryInTheWindow, ASlowServiceDoesNotHoldUpTheFrames) {
    // In the window the frames do not wait for replies; a service that takes seconds to answer
    // leaves its request in flight while the game goes on.
    HttpTestServer slow([](const HttpRequestSeen&) {
        auto r = HttpReply::Text("OK");
        r.delay = std::chrono::milliseconds(1500);
        return r;
    });
    testsupport::TempDir dir;
    engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
    engine::Settings::Set(online::kServiceHostSetting, slow.Host());
    RegisterTelemetryScenes();
    {
        engine::Engine e;
        e.System<engine::WebRequestSystem>().SetWaitForReplies(false);
        e.LoadSceneAsync("TelemetryA", true);
        ASSERT_TRUE(e.RunUntil([] { return VardoServices::Srv; }, 1));
        VardoServices::Srv->SendReportData("BUYCAR", "Lada_Niva_1990");
        e.RunFrames(10);
        EXPECT_EQ(e.System<engine::WebRequestSystem>().inFlight(), 1u);
    }
    engine::Settings::UnsetAll();
    engine::PlayerPrefs::Close();
}

TEST_F(Telemetry, AServiceThatIsGoneChangesNothingForTheGame) {
    // A port nobody listens on: every request fails at once and is dropped.
    engine::Settings::Set(online::kServiceHostSetting, "127.0.0.1:1");
    double t0 = e.clock.time;
    vs->ExternalStart("TR");
    Until(t0 + 3);
    OpenScene("TelemetryB");
    Until(t0 + 130);
    EXPECT_EQ(ActiveScene(), "TelemetryB");
    EXPECT_FALSE(ConsoleHas("exception"));
    EXPECT_FALSE(ConsoleHas("warning"));
}

}  // namespace

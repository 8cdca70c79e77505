/*
 * Runs the engine's services one after another against simulated time. A test typically writes
 * settings, calls a service, moves the engine on with Frame or Seconds, and then compares the
 * callbacks, state and console lines with what those settings should give. Settings, platform and
 * data path are static state shared by the tests, so the fixture puts them back afterwards. Order
 * matters throughout: a setting must be in place before the call that depends on it, and most
 * answers arrive only once frames have run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/ExpansionFile.h"
#include "engine/services/GamesSignIn.h"
#include "engine/services/GeoLocation.h"
#include "engine/services/Notifications.h"
#include "engine/core/Settings.h"
#include "engine/services/SocialSdk.h"
#include "engine/services/StorePage.h"
#include "support/EngineFixture.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Points persistent data at a temporary directory, so files that services write there stay out of
// the real data path. The old path is saved in the initialiser list, before the constructor body
// replaces it.
class ServicesTest : public testsupport::EngineTest {
  protected:
    ServicesTest() : oldData_(Application::persistentDataPath()) {
        Application::SetPersistentDataPath(dir.Path().string());
    }
    // Undoes the static state a test may have changed, or its settings and platform would carry
    // over into the next test. The body runs while dir and the base fixture's engine still exist.
    ~ServicesTest() override {
        Settings::UnsetAll();
        Application::SetPlatform(RuntimePlatform::LinuxPlayer);
        Application::SetPersistentDataPath(oldData_);
    }
    // Engine time, not the machine's clock, so the expected times below depend on the frames run
    // and not on how fast the test executes.
    double Now() const { return e.clock.realtime; }

    testsupport::TempDir dir;

  private:
    std::string oldData_;
};

// ---------------------------------------------------------------- social SDK

TEST_F(ServicesTest, SocialSdkAnswersAfterItsDelayOrNever) {
    struct Case {
        const char* delay;
        // No value means that the callback must not come at all.
        std::optional<double> answersAfter;
    };
    // A negative delay counts as "never", whereas "0" still answers.
    const Case cases[] = {{"2", 2.0}, {"0", 0.0}, {"never", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        Settings::Set("social.initDelay", c.delay);
        // Without this, the "initialised" line left by the cases for 2 and 0 would break the check
        // in the later cases that it is absent.
        testsupport::EngineTest::console.clear();
        SocialSdk sdk;  // a fresh SDK for each case, driven by hand
        e.AddSystem(&sdk);
        double start = Now();
        std::vector<double> answers;
        sdk.Init([&] { answers.push_back(Now() - start); });
        sdk.Init();  // a second start changes nothing
        // Three times the longest delay in the table, so silence up to here can count as no
        // answer.
        Seconds(6);
        // The SDK is a local of this loop pass, so the engine must let go of it before it is
        // destroyed.
        e.RemoveSystem(&sdk);
        if (c.answersAfter) {
            ASSERT_EQ(answers.size(), 1u);
            // Answers come with a frame and may be slightly late: a delay of 2 may be answered
            // from 2 s (less rounding) to just under 2.02 s.
            EXPECT_GE(answers[0], *c.answersAfter - 1e-6);
            EXPECT_LT(answers[0], *c.answersAfter + 0.02);
            EXPECT_TRUE(sdk.isInitialized());
            EXPECT_TRUE(ConsoleHas("social: initialised"));
        } else {
            EXPECT_TRUE(answers.empty());
            EXPECT_TRUE(sdk.initializing());
            EXPECT_FALSE(ConsoleHas("social: initialised"));
        }
    }
}

// Callbacks given to Init before completion are called when the delay ends. One given later waits
// for the next frame and is not called from inside Init, so callers can count on Init returning
// first.
TEST_F(ServicesTest, SocialSdkLateCallersHearAtTheNextFrameAndAThrowingCallerHarmsNoOne) {
    Settings::Set("social.initDelay", "0.5");
    SocialSdk& sdk = SocialSdk::Current();
    int heard = 0;
    // Registered ahead of the counting callback, so the count of 1 below shows that the exception
    // is caught for this caller alone.
    sdk.Init([] { throw std::runtime_error("caller broke"); });
    sdk.Init([&] { ++heard; });
    Seconds(1);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(ConsoleHas("social: init callback failed: caller broke"));
    sdk.Init([&] { ++heard; });
    EXPECT_EQ(heard, 1);
    e.Frame();
    EXPECT_EQ(heard, 2);
}

// ---------------------------------------------------------------- expansion file

TEST_F(ServicesTest, ExpansionFileIsReadyAtOnceUnlessAndroidLacksIt) {
    struct Case {
        RuntimePlatform platform;
        bool passArg;
        // Null leaves the setting unset, which is a different case from "false".
        const char* passSetting;
        bool filePresent;
        bool ready;
    };
    // The first row is ready because of its platform. The next three give Android one reason each:
    // the argument, the setting, or the file. The last has none and must wait.
    const Case cases[] = {
        {RuntimePlatform::LinuxPlayer, false, nullptr, false, true},
        {RuntimePlatform::Android, true, nullptr, false, true},
        {RuntimePlatform::Android, false, "true", false, true},
        {RuntimePlatform::Android, false, nullptr, true, true},
        {RuntimePlatform::Android, false, "false", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Application::SetPlatform(c.platform);
        if (c.passSetting)
            Settings::Set("obb.pass", c.passSetting);
        else
            Settings::Unset("obb.pass");
        // The fourth row leaves a file behind that would make the fifth ready. Removing a file
        // that does not exist is no error.
        std::filesystem::remove(ExpansionFileDownloader::MainFilePath());
        // The temporary stream closes at the end of the statement, so the contents are on disk
        // before Start looks.
        if (c.filePresent) std::ofstream(ExpansionFileDownloader::MainFilePath()) << "assets";
        ExpansionFileDownloader d;
        d.Start(c.passArg);
        EXPECT_EQ(d.ready(), c.ready);
    }
}

// While waiting, the downloader looks for the file again as frames run. Finding it sets ready and
// raises becameReady once.
TEST_F(ServicesTest, ExpansionFileArrivingLaterIsNoticedWithinASecond) {
    Application::SetPlatform(RuntimePlatform::Android);
    auto& d = ExpansionFileDownloader::Current();
    int raised = 0;
    d.becameReady.Subscribe([&] { ++raised; });
    d.Start();
    EXPECT_FALSE(d.ready());
    EXPECT_TRUE(ConsoleHas("expansion file: waiting for " + ExpansionFileDownloader::MainFilePath()));
    Seconds(3);
    EXPECT_FALSE(d.ready());
    std::ofstream(ExpansionFileDownloader::MainFilePath()) << "assets";
    Seconds(1.05);
    EXPECT_TRUE(d.ready());
    // Further frames after the file was found must not raise the event again.
    Seconds(2);
    EXPECT_EQ(raised, 1);
}

// ---------------------------------------------------------------- geolocation

TEST_F(ServicesTest, GeoLocationFailsAtOnceWithoutHostAndAsksLineWithOne) {
    // With no host set, the request is already finished with its error when it is returned, so no
    // frame is needed.
    auto none = GeoLocation::RequestLine();
    EXPECT_TRUE(none->isDone());
    EXPECT_EQ(none->result(), WebResult::ConnectionError);
    EXPECT_EQ(none->error(), "no geolocation host configured (setting geo.host)");

    // Any path other than /line gets a 404, so a request to the wrong target fails instead of
    // passing by luck.
    testsupport::HttpTestServer server([](const testsupport::HttpRequestSeen& r) {
        return r.target == "/line" ? testsupport::HttpReply::Text("success\nTurkey\nTR\nIstanbul\n")
                                   : testsupport::HttpReply::Text("", 404);
    });
    Settings::Set("geo.host", server.Host());
    auto lookup = GeoLocation::RequestLine();
    // A request that was really sent stays unfinished until a frame delivers its answer.
    EXPECT_FALSE(lookup->isDone());
    e.Frame();
    ASSERT_TRUE(lookup->succeeded()) << lookup->error();
    EXPECT_EQ(lookup->text(), "success\nTurkey\nTR\nIstanbul\n");
    EXPECT_EQ(server.Requests().at(0).target, "/line");
}

// ---------------------------------------------------------------- adverts

TEST_F(ServicesTest, AdvertsNeedInitialisationAndFillAndReportTheirEnd) {
    Settings::Set("ads.initDelay", "1");
    Settings::Set("ads.duration", "5");
    AdsService& ads = AdsService::Current();
    EXPECT_EQ(AdsService::ConfiguredGameId(), Application::identifier());
    std::vector<std::string> results;
    // Records each result with the engine time cut to whole seconds, so an advert ending at about
    // 6.1 s reads "Finished@6".
    auto record = [&](AdShowResult r) {
        results.push_back(std::string(ToString(r)) + "@" + std::to_string(int(Now())));
    };

    // A refused start leaves the service idle, so the later call with an id can still begin.
    ads.Initialize("", false);
    EXPECT_FALSE(ads.initializing());
    ads.Show(AdsService::kDefaultPlacement, record);  // before initialisation
    ads.Initialize("1234567", false);
    // The first accepted call wins: neither the id nor the test mode changes while initialisation
    // is under way.
    ads.Initialize("other", true);
    EXPECT_EQ(ads.gameId(), "1234567");
    EXPECT_FALSE(ads.testMode());
    Seconds(1.1);
    ASSERT_TRUE(ads.isInitialized());
    EXPECT_TRUE(ads.IsReady());

    ads.Show(AdsService::kDefaultPlacement, record);
    ads.Show(AdsService::kDefaultPlacement, record);  // while one plays
    EXPECT_TRUE(ads.isShowing());
    Seconds(5.1);
    EXPECT_FALSE(ads.isShowing());
    Settings::Set("ads.fill", "false");
    EXPECT_FALSE(ads.IsReady());
    ads.Show("rewardedVideo", record);
    e.Frame();
    Settings::Set("ads.fill", "true");
    ads.Show("rewardedVideo", record);
    // Two of the advert's five seconds, so Close comes before its natural end.
    Seconds(2);
    ads.Close();  // the player closes it early; its own end later changes nothing
    Seconds(5);
    // Traced: the request before initialisation fails at 0, and the one made during the first
    // advert at 1. The first advert starts near 1.1 s and ends after 5 s, at 6. The unfilled
    // request fails at 6, and the last advert, begun near 6.2 s, is closed at 8. Its own end near
    // 11 s passes within the final wait and adds nothing.
    EXPECT_EQ(results,
              (std::vector<std::string>{"Failed@0", "Failed@1", "Finished@6", "Failed@6", "Skipped@8"}));
    // Counts only adverts that played, the finished and the skipped one, not the three failed
    // requests.
    EXPECT_EQ(ads.advertsStarted(), 2);
    EXPECT_TRUE(ConsoleHas("ads: cannot show an advert for 'rewardedVideo': no advert available"));
}

// ---------------------------------------------------------------- notifications

class NotificationsTest : public ServicesTest {
  protected:
    NotificationChannel Channel() {
        NotificationChannel c;
        c.id = "default_channel";
        c.name = "Default Channel";
        c.description = "RUTMARK";
        c.importance = 4;
        return c;
    }
    LocalNotification Truck(std::chrono::system_clock::time_point when) {
        return {"RUTMARK", "FREE TRUCK READY", "truck_icon_small", "truck_icon_large", when};
    }
    // A wall clock that moves only when a test adds to it. The service reads it through a lambda
    // capturing this, so each addition is seen at the next reading.
    std::chrono::system_clock::time_point clock = std::chrono::system_clock::time_point(1'700'000'000s);
};

// Schedules through one service object, removes it, and lets a second one read the saved state, as
// a restart of the game would. Registered channels and pending notifications must both survive.
TEST_F(NotificationsTest, ShownWhenDueClearedOnRequestAndKeptAcrossRuns) {
    {
        auto& n = LocalNotifications::Current();
        n.SetClock([this] { return clock; });
        // Scheduling on a channel nobody has registered returns -1 and adds nothing; only the
        // later one is counted below.
        EXPECT_EQ(n.Schedule(Truck(clock + 24h), "default_channel"), -1);
        n.RegisterChannel(Channel());
        int id = n.Schedule(Truck(clock + 24h), "default_channel");
        EXPECT_GT(id, 0);
        EXPECT_TRUE(ConsoleHas("notifications: \"RUTMARK\" scheduled in 86400 s"));
        clock += 23h;
        e.Frame();
        EXPECT_TRUE(n.displayed().empty());
        EXPECT_EQ(n.scheduled().size(), 1u);
    }
    // The game closes; a day later it starts again and the notification has come.
    e.RemoveSystem(e.FindSystem<LocalNotifications>());
    LocalNotifications n;
    e.AddSystem(&n);
    // Now 25 hours after scheduling, an hour past the due time, so the first frame must show it.
    clock += 2h;
    n.SetClock([this] { return clock; });
    ASSERT_NE(n.FindChannel("default_channel"), nullptr);
    EXPECT_EQ(n.FindChannel("default_channel")->importance, 4);
    e.Frame();
    ASSERT_EQ(n.displayed().size(), 1u);
    EXPECT_EQ(n.displayed()[0].notification.text, "FREE TRUCK READY");
    EXPECT_EQ(n.displayed()[0].notification.largeIcon, "truck_icon_large");
    EXPECT_TRUE(ConsoleHas("notifications: shown: RUTMARK: FREE TRUCK READY"));
    // Leaves one displayed and one pending, so the next call can be seen to clear only the
    // displayed one.
    n.Schedule(Truck(clock + 1h), "default_channel");
    n.CancelAllDisplayed();
    EXPECT_TRUE(n.displayed().empty());
    EXPECT_EQ(n.scheduled().size(), 1u);
    n.CancelAll();
    EXPECT_TRUE(n.scheduled().empty());
    // n is a local and must be unregistered before it goes out of scope.
    e.RemoveSystem(&n);
}

TEST_F(NotificationsTest, AnUnreadableFileIsSetAsideAndTheServiceStartsEmpty) {
    std::string path = (dir.Path() / "notifications.json").string();
    // Broken JSON, with the second list never closed. It has to be written before Current() is
    // called, because the channels are checked straight after.
    std::ofstream(path) << R"({"channels": [{"id": 3}], "notifications": [})";
    auto& n = LocalNotifications::Current();
    EXPECT_TRUE(n.channels().empty());
    EXPECT_TRUE(ConsoleHas("cannot be read"));
    EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
    // Registering a channel writes a new file under the normal name, and the copy set aside must
    // remain.
    n.RegisterChannel(Channel());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".bad"));
}

// ---------------------------------------------------------------- sign-in

TEST_F(ServicesTest, SignInNeedsActivationAndAnAccount) {
    Settings::Set("games.signInDelay", "1");
    auto& g = GamesSignIn::Current();
    std::vector<std::string> heard;
    auto record = [&](bool ok) {
        // Rounds to the nearest second, so an answer at about 2.1 s reads "@2".
        heard.push_back((ok ? "ok@" : "fail@") + std::to_string(int(Now() + 0.5)));
    };

    // Fails because Activate has not been called yet, giving "fail@0".
    g.Authenticate(record);
    e.Frame();
    g.Activate();
    EXPECT_FALSE(g.isAuthenticated());
    Settings::Set("games.account", "Mert");
    g.Authenticate(record);
    EXPECT_TRUE(g.authenticating());
    Seconds(1.1);
    EXPECT_TRUE(g.isAuthenticated());
    EXPECT_EQ(g.userName(), "Mert");
    g.SignOut();
    EXPECT_FALSE(g.isAuthenticated());
    EXPECT_EQ(g.userName(), "");
    Settings::Set("games.account", "");
    g.Authenticate(record);
    // The failure also takes the one-second delay, hence "fail@2" and not "fail@1".
    Seconds(1.1);
    EXPECT_EQ(heard, (std::vector<std::string>{"fail@0", "ok@1", "fail@2"}));
    EXPECT_TRUE(ConsoleHas("games: sign-in failed: no account on this device"));
}

// Activation restores a remembered sign-in at once, with no Authenticate call or frame. With no
// account name set, the user is called "Player".
TEST_F(ServicesTest, AnAccountSignedInBeforeIsSignedInOnActivation) {
    Settings::Set("games.signedIn", "true");
    auto& g = GamesSignIn::Current();
    g.Activate();
    EXPECT_TRUE(g.isAuthenticated());
    EXPECT_EQ(g.userName(), "Player");
}

// ---------------------------------------------------------------- analytics and store page

TEST_F(ServicesTest, AnalyticsEventsAreLoggedKeptAndRaised) {
    std::vector<std::string> raised;
    auto c =
        Analytics::Current().sent.Subscribe([&](const AnalyticsEvent& ev) { raised.push_back(ev.name); });
    EXPECT_TRUE(Analytics::CustomEvent("DailyGift", {{"DAY", "3"}}));
    EXPECT_FALSE(Analytics::CustomEvent(""));
    EXPECT_TRUE(ConsoleHas("analytics: DailyGift DAY=3"));
    // The refused event is neither kept nor raised, so one entry remains.
    ASSERT_EQ(Analytics::Current().history().size(), 1u);
    EXPECT_EQ(Analytics::Current().history()[0].parameters[0].second, "3");
    EXPECT_EQ(raised, (std::vector<std::string>{"DailyGift"}));
}

// Open hands the address to the Application, which remembers the last one opened; that is how the
// test sees it.
TEST_F(ServicesTest, StorePageOpensTheApplicationsDetails) {
    StorePage::Open();
    EXPECT_EQ(StorePage::Url(), "market://details?id=" + Application::identifier());
    EXPECT_EQ(Application::lastOpenedURL(), StorePage::Url());
}

}  // namespace

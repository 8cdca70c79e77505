// The update notice against a local service: what a newer, equal or broken announcement shows, the
// panel's buttons, and the version label.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Texture.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/flow/FlowFixture.h"
#include "game/online/UpdateManager.h"
#include "game/online/WebService.h"
#include "support/HttpTestServer.h"
#include "support/TestPictures.h"

namespace {

using testsupport::HttpReply;
using testsupport::HttpRequestSeen;
using testsupport::HttpTestServer;

// Runs the update notice against a local HTTP server that answers from a Notice the test fills in.
// When the scene opens, UpdateManager asks for /update.txt, goes on to the picture only if the
// announced number is above its own, and shows the button and slides in the panel after a delay.
// The tests check both ends: what the scene shows, and which requests reached the server. A test
// has to set its Notice before Start, because the answers are made from it as requests arrive.
// ReadVersion is also tested alone, without a scene.
struct Notice {
    std::string version = "2";  // what /update.txt answers
    int versionStatus = 200;
    int pictureStatus = 200;
    std::string picture = testsupport::FlatJpeg(8, 4, 200, 40, 40);
};

class UpdateNotice : public flowtest::FlowTest {
  protected:
    UpdateNotice()
        : server([this](const HttpRequestSeen& r) {
              if (r.target == "/update.txt") return HttpReply::Text(notice.version, notice.versionStatus);
              // Only the picture of version 2 is served, so a test that wants a picture has to
              // announce 2.
              if (r.target == "/img/update/v2.jpg")
                  return notice.pictureStatus == 200 ? HttpReply::Bytes(notice.picture, "image/jpeg")
                                                     : HttpReply::Text("", notice.pictureStatus);
              return HttpReply::Text("", 404);
          }) {
        engine::Settings::Set(online::kServiceHostSetting, server.Host());
        engine::SceneManager::RegisterScene("UpdateNotice", [](engine::Scene&) {
            using engine::GameObject;
            GameObject* root = GameObject::Create("Update");
            auto* manager = root->AddComponent<UpdateManager>();
            GameObject* button = GameObject::Create("Notice");
            button->transform()->SetParent(root->transform());
            // The button starts hidden, so a test that finds it active knows the manager showed
            // it.
            button->SetActive(false);
            GameObject* panel = GameObject::Create("Panel");
            panel->transform()->SetParent(root->transform());
            auto* body = panel->AddComponent<UpdateBody>();
            body->TP = panel->AddComponent<engine::TweenPosition>();
            // The tween's start is the closed position and its end the open one, so direction 1
            // opens the panel and -1 closes it. It stays off until the notice is due, and its 0.3
            // s fit into the half-second waits of the tests.
            body->TP->from = {0, -400, 0};
            body->TP->to = {0, 0, 0};
            body->TP->duration = 0.3f;
            body->TP->SetEnabled(false);
            GameObject* picture = GameObject::Create("Picture");
            picture->transform()->SetParent(panel->transform());
            manager->updateTexture = picture->AddComponent<engine::UITexture>();
            manager->ObjBody = button;
            manager->BODY = body;
            GameObject* label = GameObject::Create("Version");
            label->AddComponent<engine::UILabel>();
            label->AddComponent<VersionView>();
        });
    }
    // A fresh garage each time: the last one is left first.
    void Start() {
        engine::SceneManager::RegisterScene("UpdateElsewhere", [](engine::Scene&) {});
        Open("UpdateElsewhere");
        Open("UpdateNotice");
    }
    UpdateManager* Manager() const { return At("Update")->GetComponent<UpdateManager>(); }
    engine::TweenPosition* Tween() const { return At("Update/Panel")->GetComponent<engine::TweenPosition>(); }
    std::size_t Asked(const std::string& target) const {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise. The server's list covers the whole
        // test, so a caller with several visits has to subtract the earlier count.
        for (const auto& r : server.Requests()) n += r.target == target;
        return n;
    }

    Notice notice;
    // Declared after the notice its handler reads, the server is built later and destroyed first,
    // so it never answers from a notice that is gone.
    HttpTestServer server;
};

TEST_F(UpdateNotice, ANewerVersionShowsItsPictureAndSlidesThePanelInFiveSecondsLater) {
    notice.version = " 2\r\n";
    Start();
    EXPECT_EQ(Manager()->Version, 1);  // the application's "1.0.0"
    // These frames carry both requests, the version and then the picture it leads to.
    Frames(3);
    ASSERT_EQ(Asked("/img/update/v2.jpg"), 1u);
    ASSERT_TRUE(Manager()->updateTexture->mainTexture);
    // A width of 8 matches the served 8 by 4 picture, so the texture is the one fetched.
    EXPECT_EQ(Manager()->updateTexture->mainTexture->width(), 8);
    double arrived = e.clock.time;
    // The 6 s limit lies just beyond the delay, so a notice that never comes ends the wait and
    // fails the time check. The tolerance is two frames at 60 per second, about 0.033 s, as the
    // picture may have arrived a little before the time was noted.
    e.RunUntil([&] { return Active("Update/Notice"); }, 6);
    EXPECT_NEAR(e.clock.time - arrived, UpdateManager::kNotifyDelay, 2.0 / 60);
    EXPECT_TRUE(Manager()->status);
    Seconds(0.5);
    EXPECT_EQ(At("Update/Panel")->transform()->localPosition(), (engine::Vector3{0, 0, 0}));

    // The notice button closes the open panel and opens it again; after the close button the notice
    // button's next tap opens it.
    Manager()->Click_OpenButton();
    Seconds(0.5);
    EXPECT_FALSE(Manager()->status);
    EXPECT_EQ(At("Update/Panel")->transform()->localPosition(), (engine::Vector3{0, -400, 0}));
    Manager()->Click_OpenButton();
    // The close follows the opening click with no frame in between, so it has to turn round a
    // tween that has not moved yet.
    Manager()->Click_Close();
    Seconds(0.5);
    EXPECT_FALSE(Manager()->status);
    EXPECT_EQ(Tween()->direction(), -1);
    // A notice button that merely alternated between opening and closing without regard to the
    // close button would close here; the click has to go by the panel's status.
    Manager()->Click_OpenButton();
    EXPECT_TRUE(Manager()->status);
    EXPECT_EQ(Tween()->direction(), 1);
    Manager()->Click_Download();
    EXPECT_EQ(engine::Application::lastOpenedURL(), "market://details?id=" + engine::Application::identifier());
}

TEST_F(UpdateNotice, NothingShowsForTheSameVersionABrokenAnnouncementOrAMissingPicture) {
    struct Case {
        const char* name;
        std::string version;
        int versionStatus, pictureStatus;
        std::string picture;
        // 0 means the manager stops at the announcement, 1 that it got as far as asking for the
        // picture.
        std::size_t pictureAsked;
    };
    // The application's own version counts as 1, so "1" and "0" are not newer. The service error
    // carries a body of "2", which would be newer if the status were ignored. The last two rows
    // pass the version check and fail at the picture.
    const Case cases[] = {
        {"same version", "1", 200, 200, "", 0},
        {"older version", "0", 200, 200, "", 0},
        {"not a number", "v2", 200, 200, "", 0},
        {"service error", "2", 500, 200, "", 0},
        {"no picture", "2", 200, 404, "", 1},
        {"not a picture", "2", 200, 200, "<html>oops</html>", 1},
    };
    for (const Case& c : cases) {
        // An empty picture in a row stands for a valid one, so that the row can fail only for the
        // reason it names.
        notice = Notice{c.version, c.versionStatus, c.pictureStatus,
                        c.picture.empty() ? testsupport::FlatJpeg(8, 4, 1, 2, 3) : c.picture};
        std::size_t before = Asked("/img/update/v2.jpg");
        Start();
        // Seven seconds go past the notice delay, so a notice that came late would be caught too.
        Seconds(7);
        EXPECT_FALSE(Active("Update/Notice")) << c.name;
        EXPECT_FALSE(Manager()->status) << c.name;
        EXPECT_FALSE(Manager()->updateTexture->mainTexture) << c.name;
        EXPECT_EQ(Asked("/img/update/v2.jpg") - before, c.pictureAsked) << c.name;
        EXPECT_FALSE(ConsoleHas("exception")) << c.name;
    }
}

TEST_F(UpdateNotice, WithoutAServiceHostNothingIsAskedAndTheLabelShowsTheVersion) {
    // The constructor has already set the host, so it is removed before the scene opens. The
    // server keeps running, which makes its count of zero proof that nothing was asked.
    engine::Settings::Unset(online::kServiceHostSetting);
    Start();
    Seconds(7);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_FALSE(Active("Update/Notice"));
    EXPECT_EQ(Text("Version"), "V" + engine::Application::version());
}

TEST(UpdateVersion, TheAnnouncedVersionIsAWholeNumberInWhiteSpace) {
    EXPECT_EQ(UpdateManager::ReadVersion("23"), 23);
    EXPECT_EQ(UpdateManager::ReadVersion(" \t24\r\n"), 24);
    // Text without a number gives no version at all, not version 0.
    EXPECT_EQ(UpdateManager::ReadVersion(""), std::nullopt);
    // Reading can't stop at the first character that is no digit, or this would pass as 2.
    EXPECT_EQ(UpdateManager::ReadVersion("2.5"), std::nullopt);
    // The number is beyond a 32-bit int, whose largest value is 2147483647, and is refused rather
    // than wrapped or cut down.
    EXPECT_EQ(UpdateManager::ReadVersion("99999999999"), std::nullopt);
    EXPECT_EQ(UpdateManager::ReadVersion("2 3"), std::nullopt);
}

}  // namespace

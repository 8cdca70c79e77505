// The rating prompt every fifth visit, the one-time rating offer the game web service enables, and
// the version gift.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Texture.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/garage/MoneyManager.h"
#include "game/garage/RatePrompts.h"
#include "game/online/WebService.h"
#include "support/HttpTestServer.h"
#include "support/TestPictures.h"

namespace {

using engine::PlayerPrefs;
using testsupport::HttpReply;
using testsupport::HttpRequestSeen;
using testsupport::HttpTestServer;

// The expected address is this prefix followed by the application's identifier, for the prompt and
// the offer alike.
const std::string kStore = "market://details?id=";

class RatePrompts : public flowtest::FlowTest {
  protected:
    // Opens a scene of a money manager, the prompt, the offer and the gift, each with its hidden body.
    void Visit() {
        // The object names are what At() and Active() look up later. Both bodies are objects of
        // their own and start hidden, so a visible body can only mean that its component showed
        // it.
        engine::SceneManager::RegisterScene("RateGarage", [](engine::Scene&) {
            using engine::GameObject;
            GameObject::Create("Money")->AddComponent<MoneyManager>();
            GameObject* prompt = GameObject::Create("Prompt");
            auto* rate = prompt->AddComponent<RateUsControl>();
            rate->body = GameObject::Create("PromptBody");
            rate->body->SetActive(false);
            GameObject* offer = GameObject::Create("Offer");
            auto* boost = offer->AddComponent<RateBoost>();
            boost->Body = GameObject::Create("OfferBody");
            // The picture widget sits on the offer's body itself, so it is hidden and shown
            // together with it.
            boost->textView = boost->Body->AddComponent<engine::UITexture>();
            boost->Body->SetActive(false);
            GameObject::Create("Gift")->AddComponent<BetaGift>();
        });
        // A visit is a fresh garage: leave the last one first.
        engine::SceneManager::RegisterScene("RateElsewhere", [](engine::Scene&) {});
        Open("RateElsewhere");
        Open("RateGarage");
        // Everything the tests read after a visit has to settle within these three frames: the
        // visit count, the gift, and the service's answer with its picture.
        Frames(3);
    }
    RateUsControl* Prompt() const { return At("Prompt")->GetComponent<RateUsControl>(); }
    RateBoost* Offer() const { return At("Offer")->GetComponent<RateBoost>(); }
    void SetLevel(int level) {
        // The stored record is read, changed and written back, so its other fields keep their
        // values.
        Data::MyLevel l = DB::GetLevel();
        l.CurrentLevel = level;
        DB::SetLevel(l);
    }
};

TEST_F(RatePrompts, ThePromptIsConsideredEveryFifthVisitForPlayersAboveLevelTwo) {
    struct Case {
        const char* name;
        int visits;  // "rRate" before the visit; 0: never stored
        int level;
        bool rated;
        bool shown;
        int visitsAfter;
    };
    // The count rises until it is a multiple of five, then restarts at 1 whether or not the prompt
    // shows. So 4 becomes 5 with no prompt, while 5 and 10 both become 1. A missing count acts as
    // 1 and becomes 2. Level 2 or an earlier rating suppresses the prompt but not the restart.
    const Case cases[] = {
        {"first visit", 0, 5, false, false, 2},
        {"fourth", 4, 5, false, false, 5},
        {"fifth", 5, 3, false, true, 1},
        {"fifth at level 2", 5, 2, false, false, 1},
        {"fifth, already rated", 5, 9, true, false, 1},
        {"tenth", 10, 3, false, true, 1},
    };
    for (const Case& c : cases) {
        // Zero stands for a missing key, so the key is deleted; storing 0 would test a different
        // state.
        if (c.visits)
            PlayerPrefs::SetInt("rRate", c.visits);
        else
            PlayerPrefs::DeleteKey("rRate");
        // Written in both directions, since the row after the "already rated" one needs the flag
        // cleared again.
        PlayerPrefs::SetInt("rtusV23", c.rated ? 1 : 0);
        SetLevel(c.level);
        Visit();
        EXPECT_EQ(Active("PromptBody"), c.shown) << c.name;
        EXPECT_EQ(PlayerPrefs::GetInt("rRate"), c.visitsAfter) << c.name;
    }
}

TEST_F(RatePrompts, GoingToRateEndsThePromptAndLaterCountsAgain) {
    SetLevel(4);
    PlayerPrefs::SetInt("rRate", 5);
    Visit();
    ASSERT_TRUE(Active("PromptBody"));
    Prompt()->ClickLater();
    EXPECT_FALSE(Active("PromptBody"));
    // The count went back to 1 when the prompt was shown, and Later leaves it there, so the prompt
    // returns on the fifth visit from now.
    EXPECT_EQ(PlayerPrefs::GetInt("rRate"), 1);

    PlayerPrefs::SetInt("rRate", 5);
    Visit();
    Prompt()->ClickGo();
    EXPECT_FALSE(Active("PromptBody"));
    EXPECT_EQ(PlayerPrefs::GetInt("rtusV23"), 1);
    EXPECT_EQ(engine::Application::lastOpenedURL(), kStore + engine::Application::identifier());
    // Count and level would both allow the prompt here, so only the stored rating flag can be
    // keeping it hidden.
    PlayerPrefs::SetInt("rRate", 5);
    Visit();
    EXPECT_FALSE(Active("PromptBody"));
}

TEST_F(RatePrompts, TheServiceEnablesTheOfferOnceWithItsPictureAndARatingPaysCoins) {
    // The trailing newline is deliberate: an answer with white space after "ok" must still enable
    // the offer, while "okay" in the next test must not.
    std::string answer = "ok\n";
    HttpTestServer service([&answer](const HttpRequestSeen& r) {
        if (r.target == "/vesko.aspx") return HttpReply::Text(answer);
        if (r.target == "/img/rts.jpg") return HttpReply::Bytes(testsupport::FlatJpeg(40, 24, 9, 9, 200), "image/jpeg");
        return HttpReply::Text("", 404);
    });
    // The host has to be set before the visit, because the offer sends its request during it.
    engine::Settings::Set(online::kServiceHostSetting, service.Host());
    DB::SetLocation("TR");
    Visit();
    // Two requests mean the question and then the picture. This is an ASSERT because the next line
    // indexes the first request.
    ASSERT_EQ(service.RequestCount(), 2u);
    EXPECT_EQ(service.Requests()[0].body, "LCODE=TR");
    ASSERT_TRUE(Active("OfferBody"));
    // The widget takes its size from the served picture, which is 40 by 24.
    EXPECT_EQ(Offer()->textView->width(), 40);
    EXPECT_EQ(Offer()->textView->height(), 24);

    // Read after the visit, when the version gift has already been added, so the difference below
    // is the rating reward alone.
    int coins = DB::Get_Coin().Coin;
    Offer()->ClickRTS();
    EXPECT_FALSE(Active("OfferBody"));
    EXPECT_EQ(DB::Get_Coin().Coin, coins + RateBoost::kReward);
    EXPECT_EQ(PlayerPrefs::GetInt("rtusV23"), 1);
    EXPECT_EQ(engine::Application::lastOpenedURL(), kStore + engine::Application::identifier());

    // Asked once per install: later visits ask nothing.
    Visit();
    EXPECT_EQ(service.RequestCount(), 2u);
    EXPECT_FALSE(Active("OfferBody"));
}

TEST_F(RatePrompts, AnOfferNotEnabledOrNotReachedShowsNothingAndIsNeverAskedAgain) {
    struct Case {
        const char* name;
        std::string answer;
        int status;
        std::size_t requests;
    };
    // The last number is how many requests the service should see: 1 when the answer is refused, 2
    // when it is accepted and the picture is then tried and not found. The second row shows that a
    // right text with an error status is still refused.
    const Case cases[] = {{"no", "no", 200, 1}, {"ok with an error", "ok", 500, 1}, {"okay", "okay", 200, 1},
                          {"no picture", "ok", 200, 2}};
    for (const Case& c : cases) {
        HttpTestServer service([&c](const HttpRequestSeen& r) {
            if (r.target == "/vesko.aspx") return HttpReply::Text(c.answer, c.status);
            return HttpReply::Text("", 404);
        });
        engine::Settings::Set(online::kServiceHostSetting, service.Host());
        // Every case leaves this flag at 1, so without the delete the later cases would ask
        // nothing.
        PlayerPrefs::DeleteKey("vsk");
        Visit();
        EXPECT_FALSE(Active("OfferBody")) << c.name;
        EXPECT_EQ(service.RequestCount(), c.requests) << c.name;
        EXPECT_EQ(PlayerPrefs::GetInt("vsk"), 1) << c.name;
        // The same server is still listening, so an unchanged count proves that even a failed
        // attempt is not repeated.
        Visit();
        EXPECT_EQ(service.RequestCount(), c.requests) << c.name;
    }
}

TEST_F(RatePrompts, TheVersionGiftIsGivenOnceAndAnnounced) {
    int announced = -1;
    // Subscribed before the visit, because the gift is paid while the scene starts.
    auto seen = MoneyManager::OnChangeMoney.Subscribe([&](const Data::MoneyCase& total) { announced = total.Coin; });
    int coins = DB::Get_Coin().Coin;
    Visit();
    EXPECT_EQ(DB::Get_Coin().Coin, coins + BetaGift::kGift);
    // The event carries the new total, not the amount added.
    EXPECT_EQ(announced, coins + BetaGift::kGift);
    Visit();
    EXPECT_EQ(DB::Get_Coin().Coin, coins + BetaGift::kGift);
    // The event is static and the handler refers to a local of this test, so it must be
    // disconnected before that local goes.
    seen.Disconnect();
}

}  // namespace

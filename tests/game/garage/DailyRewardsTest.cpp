// The daily gift streak on a calendar the test moves, the rewards of each day, and the daily advert
// button.
#include <gtest/gtest.h>

#include "engine/core/DateClock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/garage/DailyRewards.h"
#include "game/garage/MoneyManager.h"

namespace {

using engine::DateClock;
using engine::LocalDateTime;

// Builds a small garage by code, moves the calendar with DateClock and checks what the daily gifts
// leave in the store. Each visit makes new objects, so the streak carries over only through the
// stored gift index and date. On a visit DailyBonus compares that date with today, updates the
// index and shows the panel if a gift is due; a click on the day's item then leads to
// DailyManager, which pays coins, a level or a car. Days are counted by calendar date, not by
// elapsed hours. The tests start on this frozen moment.
const LocalDateTime kChristmasEve{2026, 12, 24, 10, 0, 0};

class DailyRewards : public flowtest::FlowTest {
  protected:
    DailyRewards() { DateClock::Freeze(kChristmasEve); }
    // The frozen time is process-wide and would otherwise stay in force for later tests.
    ~DailyRewards() override { DateClock::Unfreeze(); }

    // A fresh garage: a money manager, the daily panel (hidden until the bonus shows it) with its 16
    // days, and the advert offer.
    void Visit() {
        engine::SceneManager::RegisterScene("DailyElsewhere", [](engine::Scene&) {});
        // The builder captures this fixture, and each test has its own, so Visit registers the
        // scene again before opening it.
        engine::SceneManager::RegisterScene("DailyGarage", [this](engine::Scene&) {
            using engine::GameObject;
            GameObject::Create("Money")->AddComponent<MoneyManager>();
            GameObject* panel = GameObject::Create("Daily");
            auto* manager = panel->AddComponent<DailyManager>();
            // The recorder stands in for the car preview, so a test can see which cars were asked
            // for and how often.
            manager->LoadPreview = [this](const std::string& car) { previews.push_back(car); };
            auto* bonus = GameObject::Create("Bonus")->AddComponent<DailyBonus>();
            bonus->BODY = panel;
            for (int day = 1; day <= 16; ++day) {
                GameObject* g = GameObject::Create("Day" + std::to_string(day));
                g->transform()->SetParent(panel->transform());
                auto* item = g->AddComponent<GUIGifItem>();
                item->DAY = day;
                item->dailyManager = manager;
                item->BColl = g->AddComponent<engine::UICollider>();
                GameObject* icon = GameObject::Create("Icon");
                icon->transform()->SetParent(g->transform());
                item->ColoredItems = icon->AddComponent<engine::UISprite>();
                // Items are added in day order, so day 1 is at index 0 and day 16 at index 15.
                bonus->giftSprite.push_back(item);
            }
            panel->SetActive(false);
            auto* ad = GameObject::Create("Ad")->AddComponent<DailyAd>();
            ad->adButton = GameObject::Create("AdButton");
        });
        // Going through an empty scene removes the previous garage. Without it a second visit
        // would start with DailyGarage already active, and the wait in Open could end before the
        // reload.
        Open("DailyElsewhere");
        Open("DailyGarage");
        Frames(2);
    }
    // The item belongs to the current visit; after the next Visit it has to be looked up again.
    GUIGifItem* Item(int day) const {
        return At("Daily/Day" + std::to_string(day))->GetComponent<GUIGifItem>();
    }
    // The player collects today's item.
    void Collect(int day) {
        // Only the enabled collider marks a day as collectable, and OnClick is called directly
        // here, so the state is checked first. A failure leaves Collect but not the calling test.
        ASSERT_TRUE(Item(day)->BColl->enabled()) << "day " << day << " is not the one to collect";
        Item(day)->OnClick();
        // The panel hides with a delay, so the wait runs 0.05 s, or three frames, past it.
        Seconds(DailyManager::kHideDelay + 0.05);
    }
    void StoreGift(int index, const LocalDateTime& at) {
        Data::DailyGif gif;
        gif.GifIndex = index;
        gif.DateStr = DateClock::Format(at);
        DB::SetDailyGif(gif);
    }
    void Today(const LocalDateTime& t) { DateClock::Freeze(t); }

    std::vector<std::string> previews;
};

TEST_F(DailyRewards, TheFirstVisitGivesDayOneOnceADay) {
    std::vector<int> raised;
    // The subscription has to exist before the visit, because the bonus is raised while the scene
    // starts up.
    auto seen = DailyBonus::OnBonus.Subscribe([&](int day) { raised.push_back(day); });
    Visit();
    EXPECT_TRUE(Active("Daily"));
    // The index and the date are stored when the panel is shown, before anything is collected.
    EXPECT_EQ(DB::GetDailyGif().GifIndex, 1);
    EXPECT_EQ(DB::GetDailyGif().DateStr, "12/24/2026 10:00:00");
    EXPECT_TRUE(Item(1)->BColl->enabled());
    EXPECT_EQ(Item(1)->ColoredItems->transform()->localPosition(), (engine::Vector3{0, 8, 0}));
    EXPECT_EQ(engine::Color32(Item(1)->ColoredItems->color), Item(1)->ActiveColor);
    EXPECT_FALSE(Item(2)->BColl->enabled());
    EXPECT_EQ(engine::Color32(Item(2)->ColoredItems->color), Item(2)->WaitColor);

    // Closing without collecting still counts the day: the same day shows nothing more.
    Today({2026, 12, 24, 23, 59, 0});
    Visit();
    EXPECT_FALSE(Active("Daily"));
    EXPECT_EQ(DB::GetDailyGif().GifIndex, 1);
    EXPECT_EQ(raised, (std::vector<int>{1}));
    // The handler refers to a local vector, so it must be gone from the static event before the
    // test returns.
    seen.Disconnect();
}

TEST_F(DailyRewards, ThreeDaysInARowPayTheStreaksCoinsIntoTheStore) {
    // Only the difference counts, so the test does not depend on the coins a new store begins
    // with.
    int start = DB::Get_Coin().Coin;
    Visit();
    Collect(1);
    EXPECT_FALSE(Active("Daily"));
    // One minute after midnight is the next calendar day.
    Today({2026, 12, 25, 0, 1, 0});
    Visit();
    EXPECT_TRUE(Active("Daily"));
    EXPECT_EQ(engine::Color32(Item(1)->ColoredItems->color), Item(1)->SuccesColor);
    Collect(2);
    // More than 42 hours have passed since the second visit, yet the date is only one day on, so
    // the streak continues.
    Today({2026, 12, 26, 18, 30, 0});
    Visit();
    Collect(3);
    EXPECT_EQ(DB::GetDailyGif().GifIndex, 3);
    EXPECT_EQ(DB::Get_Coin().Coin, start + 5000 + 5000 + 10000);
    auto& sent = engine::Analytics::Current().history();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.back().name, "DailyGift");
    EXPECT_EQ(sent.back().parameters, (std::vector<std::pair<std::string, std::string>>{{"DAY", "3"}}));
}

TEST_F(DailyRewards, AMissedDayStartsTheStreakAgainAndAFinishedOneStays) {
    struct Case {
        const char* name;
        int index;
        LocalDateTime stored;
        bool shown;
        int indexAfter;
    };
    // Today is 24 December 2026, 10:00. A gap of two days restarts at 1; 23 December at 01:00 is
    // 33 hours ago but one day, so 4 becomes 5. The same day a year earlier must not pass for
    // today. A finished streak stays at 16 whatever the gap, and a stored date four days ahead
    // changes nothing.
    const Case cases[] = {
        {"two days later", 4, {2026, 12, 22, 23, 0, 0}, true, 1},
        {"the next day", 4, {2026, 12, 23, 1, 0, 0}, true, 5},
        {"a new year", 7, {2025, 12, 24, 10, 0, 0}, true, 1},
        {"finished", 16, {2026, 12, 1, 10, 0, 0}, false, 16},
        {"a clock moved back", 3, {2026, 12, 28, 10, 0, 0}, false, 3},
    };
    for (const Case& c : cases) {
        StoreGift(c.index, c.stored);
        Visit();
        EXPECT_EQ(Active("Daily"), c.shown) << c.name;
        EXPECT_EQ(DB::GetDailyGif().GifIndex, c.indexAfter) << c.name;
    }
    // A stored date that cannot be read counts as long ago.
    Data::DailyGif gif;
    gif.GifIndex = 6;
    gif.DateStr = "00.00.0000";
    DB::SetDailyGif(gif);
    Visit();
    EXPECT_EQ(DB::GetDailyGif().GifIndex, 1);
}

TEST_F(DailyRewards, EachDayPaysItsReward) {
    Visit();
    auto* manager = At("Daily")->GetComponent<DailyManager>();
    for (int day : {0, 1, 2, 3, 4, 5, 6, 10, 14, 15, 16, 17}) {
        // The previous pass may have hidden the panel. ClickDaily is then called with the day
        // itself, so neither the calendar nor the stored streak plays a part.
        At("Daily")->SetActive(true);
        int coins = DB::Get_Coin().Coin;
        Data::MyLevel level = DB::GetLevel();
        // A half-filled level shows that a gift raises CurrentLevel without touching the progress
        // towards the next one.
        level.UpValue = 0.5f;
        DB::SetLevel(level);
        manager->ClickDaily(day);
        Seconds(DailyManager::kHideDelay + 0.05);
        int gained = DB::Get_Coin().Coin - coins;
        int levels = DB::GetLevel().CurrentLevel - level.CurrentLevel;
        // Days 1 and 2 pay 5000, and days 3 to 14 pay 10000 except 5 and 10, which give a level
        // instead. Day 15 gives a level and day 16 the car, both without coins; 0 and 17 lie
        // outside the streak and give nothing.
        int want = day == 1 || day == 2 ? 5000 : (day >= 3 && day <= 14 && day % 5 != 0) ? 10000 : 0;
        EXPECT_EQ(gained, want) << "day " << day;
        EXPECT_EQ(levels, day == 5 || day == 10 || day == 15 ? 1 : 0) << "day " << day;
        EXPECT_EQ(DB::GetLevel().UpValue, 0.5f) << "day " << day;
        if (day >= 1 && day <= 16) {
            EXPECT_FALSE(Active("Daily")) << "day " << day;
        }
    }
    EXPECT_TRUE(DB::IsPurchaseCar(DailyManager::kDay16Car));
    EXPECT_EQ(previews, (std::vector<std::string>{DailyManager::kDay16Car}));
    // The car once owned, day 16 gives nothing but still closes the panel.
    At("Daily")->SetActive(true);
    manager->ClickDaily(16);
    Seconds(DailyManager::kHideDelay + 0.05);
    EXPECT_FALSE(Active("Daily"));
    EXPECT_EQ(previews.size(), 1u);
}

TEST_F(DailyRewards, TheAdvertIsOfferedOnceACalendarDayAfterTheSecondStart) {
    engine::PlayerPrefs::SetInt("SESSIONCOUNTER", 1);
    Visit();
    EXPECT_FALSE(Active("AdButton"));
    engine::PlayerPrefs::SetInt("SESSIONCOUNTER", 2);
    Visit();
    ASSERT_TRUE(Active("AdButton"));
    // Showing the advert stores the current date and hides the button; that date decides whether
    // later visits offer it.
    At("Ad")->GetComponent<DailyAd>()->ShowdAd();
    EXPECT_FALSE(Active("AdButton"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("DailyAd"), "12/24/2026 10:00:00");
    Today({2026, 12, 24, 22, 0, 0});
    Visit();
    EXPECT_FALSE(Active("AdButton"));
    // Just over 14 hours after the advert the date has changed, so the button is back.
    Today({2026, 12, 25, 0, 0, 5});
    Visit();
    EXPECT_TRUE(Active("AdButton"));
}

TEST(DateClock, DatesAreWrittenReadAndCountedByCalendarDay) {
    EXPECT_EQ(DateClock::Format({2024, 2, 29, 7, 5, 9}), "02/29/2024 07:05:09");
    EXPECT_EQ(DateClock::Parse("02/29/2024 07:05:09"), (LocalDateTime{2024, 2, 29, 7, 5, 9}));
    // Parsing needs the whole text in the one format and a date that exists: 2023 has no 29
    // February, hours end at 23, and neither trailing text nor a missing time is accepted.
    for (const char* bad : {"00.00.0000", "02/29/2023 07:05:09", "13/01/2024 00:00:00", "12/24/2026 24:00:00",
                            "12/24/2026 10:00:00 PM", "", "12/24/2026"})
        EXPECT_EQ(DateClock::Parse(bad), std::nullopt) << bad;
    EXPECT_EQ(DateClock::DaysBetween({2026, 12, 24, 23, 59, 0}, {2026, 12, 25, 0, 1, 0}), 1);
    EXPECT_EQ(DateClock::DaysBetween({2026, 12, 24, 0, 0, 0}, {2026, 12, 24, 23, 59, 59}), 0);
    // 2024 is a leap year, so 29 February lies between these dates and the count is 2.
    EXPECT_EQ(DateClock::DaysBetween({2024, 2, 28, 12, 0, 0}, {2024, 3, 1, 12, 0, 0}), 2);
    EXPECT_EQ(DateClock::DaysBetween({2026, 12, 31, 12, 0, 0}, {2027, 1, 1, 12, 0, 0}), 1);
    // The sign tells the direction: an earlier second date gives a negative count.
    EXPECT_EQ(DateClock::DaysBetween({2026, 12, 25, 12, 0, 0}, {2026, 12, 24, 12, 0, 0}), -1);
    EXPECT_EQ(DateClock::AddDays({2026, 12, 31, 8, 0, 0}, 1), (LocalDateTime{2027, 1, 1, 8, 0, 0}));

    // A run can start days later: the setting moves the calendar.
    DateClock::Freeze({2026, 12, 31, 8, 0, 0});
    // The offset applies to a frozen clock too: 31 December plus 2 days is 2 January.
    engine::Settings::Set(DateClock::kOffsetSetting, "2");
    EXPECT_EQ(DateClock::Now(), (LocalDateTime{2027, 1, 2, 8, 0, 0}));
    // This test runs without the fixture that clears the settings, so it removes the offset
    // itself.
    engine::Settings::Unset(DateClock::kOffsetSetting);
    DateClock::Unfreeze();
}

}  // namespace

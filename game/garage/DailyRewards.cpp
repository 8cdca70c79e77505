/*
 * Runs the daily streak from stored index and date to payment, and the once-a-day advert button.
 * On the garage visit DailyBonus works out the day, stores it with today's date and then dresses
 * the panel's items from the stored index. Payment is a separate step: a click on the raised item
 * goes through its DailyManager, which adds coins, a level or a car. The streak and the advert
 * keep separate dates, so neither affects the other.
 */
#include "game/garage/DailyRewards.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/data/Sfx.h"
#include "game/garage/LevelSystem.h"
#include "game/garage/MoneyManager.h"

using engine::DateClock;

namespace {

// A missing collider or widget is skipped, so an item may have just one of them.
void Look(GUIGifItem& item, bool collectable, const engine::Vector3& at, const engine::Color32& tint) {
    if (item.BColl) item.BColl->SetEnabled(collectable);
    if (item.ColoredItems) {
        item.ColoredItems->transform()->SetLocalPosition(at);
        item.ColoredItems->color = tint;
    }
}

}  // namespace

void GUIGifItem::SetActive() { Look(*this, true, {0, 8, 0}, ActiveColor); }
void GUIGifItem::SetSuccess() { Look(*this, false, {0, 0, 0}, SuccesColor); }
void GUIGifItem::SetWait() { Look(*this, false, {0, 0, 0}, WaitColor); }

void GUIGifItem::OnClick() {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    // The collider goes off before the payment, so the item stops taking clicks and the day is not
    // paid twice.
    SetSuccess();
    if (dailyManager) dailyManager->ClickDaily(DAY);
}

void DailyBonus::Start() {
    int index = GetGiftIndex();
    if (index == 0) {
        FirstOpen();
        return;
    }
    if (index >= maxDay) return;  // the streak is complete and does not start again
    Open();
}

void DailyBonus::FirstOpen() {
    if (BODY) BODY->SetActive(true);
    Gift(1);
}

void DailyBonus::Open() {
    now = DateClock::Now();
    // A date that cannot be read counts as long ago: the streak starts again.
    auto stored = DateClock::Parse(GetDate());
    // Two stands for any gap longer than a day. With index 4 stored yesterday, days is 1 and day 5
    // is handed out; stored three days ago, it is day 1 again. A stored date later than today
    // gives a negative count and is treated like today.
    long long days = stored ? DateClock::DaysBetween(*stored, now) : 2;
    if (stored) last = *stored;
    if (days <= 0) {
        if (BODY) BODY->SetActive(false);  // today's day is already handed out
        return;
    }
    if (BODY) BODY->SetActive(true);
    Gift(days == 1 ? GetGiftIndex() + 1 : 1);
}

void DailyBonus::Gift(int day) {
    // Listeners run before the new day is stored, so one that reads the stored index still sees
    // the previous day.
    OnBonus.Raise(day);
    SetGiftIndex(day);
    SetDate();
    if (!giftSprite.empty()) GiftControl();
}

void DailyBonus::SetGiftIndex(int day) {
    // The record holds index and date together, so it is read first and one field replaced;
    // writing a fresh record would lose the date.
    Data::DailyGif gif = DB::GetDailyGif();
    gif.GifIndex = day;
    DB::SetDailyGif(gif);
}

void DailyBonus::SetDate() {
    dateTime = DateClock::Now();
    Data::DailyGif gif = DB::GetDailyGif();
    gif.DateStr = DateClock::Format(dateTime);
    DB::SetDailyGif(gif);
}

int DailyBonus::GetGiftIndex() const { return DB::GetDailyGif().GifIndex; }

std::string DailyBonus::GetDate() const { return DB::GetDailyGif().DateStr.value_or(""); }

void DailyBonus::GiftControl() {
    int index = GetGiftIndex();
    for (GUIGifItem* item : giftSprite)
        if (item) item->SetSuccess();
    // This pass starts at today's own item, so SetActive has to come last. With index 3 of 16,
    // items 0 and 1 stay collected, 2 to 15 are set waiting, and then item 2 is raised.
    for (int i = std::max(0, index - 1); i < int(giftSprite.size()); ++i)
        if (giftSprite[std::size_t(i)]) giftSprite[std::size_t(i)]->SetWait();
    if (index >= 1 && index <= int(giftSprite.size()) && giftSprite[std::size_t(index - 1)])
        giftSprite[std::size_t(index - 1)]->SetActive();
}

int DailyManager::Coins(int day) {
    if (day == 1 || day == 2) return 5000;
    // The remainder test takes out days 5 and 10; days 15 and 16 already fall outside the range.
    if (day >= 3 && day <= 14 && day % 5 != 0) return 10000;
    return 0;
}

void DailyManager::ClickDaily(int day) {
    engine::Analytics::CustomEvent("DailyGift", {{"DAY", std::to_string(day)}});
    // A day outside the range has been reported by now, but it pays nothing and leaves the panel
    // open.
    if (day < 1 || day > 16) return;
    if (int coins = Coins(day)) {
        if (MoneyManager::Instance) MoneyManager::Instance->AddMoney(coins);
    } else if (day == 16) {
        // The car is added and previewed only for a player who does not own it yet.
        if (!DB::IsPurchaseCar(kDay16Car)) {
            DB::AddPurchaseCarList(kDay16Car);
            if (LoadPreview) LoadPreview(kDay16Car);
        }
    } else {
        // Days 5, 10 and 15: one level, the progress as it was.
        Data::MyLevel level = DB::GetLevel();
        level.CurrentLevel += 1;
        DB::SetLevel(level);
        if (GarageLevelView::Instance) GarageLevelView::Instance->Reload();
    }
    // The wait leaves the item's collected look on screen for a moment before the panel goes.
    Invoke("HidePanel", kHideDelay, [this] { gameObject()->SetActive(false); });
}

void DailyAd::Start() {
    // Hidden first, so every early way out below leaves the button off.
    if (adButton) adButton->SetActive(false);
    if (DB::GetSessionCounter() <= 2) return;  // no advert in the first two game starts
    if (engine::PlayerPrefs::GetString(key, kNever) == kNever) {
        if (adButton) adButton->SetActive(true);
        return;
    }
    CheckAd();
}

void DailyAd::CheckAd() {
    now = DateClock::Now();
    auto stored = DateClock::Parse(engine::PlayerPrefs::GetString(key, kNever));
    // A date that cannot be read is no advert taken.
    if (stored) last = *stored;
    // This can only show the button; hiding it is left to Start and ShowdAd.
    if ((!stored || DateClock::DaysBetween(*stored, now) >= 1) && adButton) adButton->SetActive(true);
}

void DailyAd::ShowdAd() {
    engine::PlayerPrefs::SetString(key, DateClock::Format(DateClock::Now()));
    if (adButton) adButton->SetActive(false);
}

#pragma once
// Daily rewards in the garage. DailyBonus grows a streak of consecutive calendar days: the first
// garage visit of a day hands out the next day of the streak (day 1 after a missed day), each day an
// item of the panel (GUIGifItem) that the player collects; DailyManager pays the day's reward.
// DailyAd offers the advert button at most once a calendar day. Days follow engine::DateClock.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DateClock.h"
#include "engine/core/Event.h"

namespace engine {
class GameObject;
class UICollider;
class UIWidget;
}  // namespace engine

class DailyManager;

// One day of the streak on the panel.
class GUIGifItem : public engine::Component {
  public:
    int DAY = 1;
    engine::UIWidget* ColoredItems = nullptr;
    engine::Color32 ActiveColor{255, 214, 64, 255}, SuccesColor{120, 200, 120, 255}, WaitColor{150, 150, 150, 255};
    engine::UICollider* BColl = nullptr;
    DailyManager* dailyManager = nullptr;

    // Today's item: it can be collected and stands raised.
    void SetActive();
    void SetSuccess();
    void SetWait();
    void OnClick();
};

class DailyBonus : public engine::Component {
  public:
    static inline engine::Event<void(int day)> OnBonus;

    std::vector<GUIGifItem*> giftSprite;  // one per day, in order
    int maxDay = 16;
    engine::LocalDateTime dateTime, last, now;
    engine::GameObject* BODY = nullptr;

    void Start() override;

    // Hands out the day: raised, stored with now as its date, whether or not it is collected.
    void Gift(int day);
    void SetGiftIndex(int day);
    void SetDate();
    int GetGiftIndex() const;
    std::string GetDate() const;
    void GiftControl();
    void FirstOpen();
    void Open();
};

// Pays a day's reward: coins, a player level on days 5, 10 and 15, a car on day 16.
class DailyManager : public engine::Component {
  public:
    static constexpr float kHideDelay = 0.4f;
    static inline const std::string kDay16Car = "Jeep_Grand_Cherokee_1998";

    // Shows a car as the garage preview; the garage scene hands in its car loader
    // (SceneCarLoader.LoadCar), which lives above this page.
    std::function<void(const std::string& car)> LoadPreview;

    void ClickDaily(int day);
    // The coins of a day, 0 for the level and car days and outside 1 ... 16.
    static int Coins(int day);
};

class DailyAd : public engine::Component {
  public:
    static inline const std::string kNever = "00.00.0000";

    engine::GameObject* adButton = nullptr;
    std::string key = "DailyAd";
    engine::LocalDateTime last, now;

    void Start() override;
    // Records today's advert and hides the button until the next calendar day.
    void ShowdAd();
    void CheckAd();
};

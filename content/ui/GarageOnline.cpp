/*
 * Builds the garage's online widgets from a layout and wires game components onto them.
 * GarageOnline makes one shared Bound, builds the buttons with actions that look into it at each
 * click, and fills it afterwards as UpdateNotice, DailyGifts and the remaining steps add the
 * components. Buttons therefore exist before the parts they call, and a click on a part not yet
 * set does nothing. The garage menu must already stand under the root, because the buttons hang on
 * its right bar. AdvertScreen is separate: its overlay polls the ads service on every update.
 */
#include "content/ui/GarageOnline.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "content/cars/Showroom.h"
#include "content/ui/Layouts.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/services/Ads.h"
#include "engine/ui/Localization.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/DailyRewards.h"
#include "game/garage/MainGUI.h"
#include "game/garage/RatePrompts.h"
#include "game/online/PlatformButtons.h"
#include "game/online/UpdateManager.h"

namespace content {

namespace {

using namespace engine;

constexpr const char* kFile = "garage_online.json";
// Sets the number of gift items, the bonus's maxDay and the day whose reward is the car, so the
// three move together.
constexpr int kStreakDays = 16;
constexpr float kSlideSeconds = 0.35f;
// Off to the right of the widest screen, where the update panel waits.
const Vector3 kPanelOut{1400, 0, 0};

// What the buttons reach once everything is built.
struct Bound {
    Ref<UpdateManager> update;
    Ref<UAdsButton> advert;
    Ref<GameObject> gifts;
    Ref<RateUsControl> rateUs;
    Ref<RateBoost> rateOffer;
};

// Takes pointers to the Bound field and to the method rather than the part itself, because the
// field is still empty when the action table is made. The field is read at click time, and a null
// one makes the click do nothing.
template <class C>
std::function<void()> On(const std::shared_ptr<Bound>& b, Ref<C> Bound::*part, void (C::*op)()) {
    return [b, part, op] {
        if (C* c = (b.get()->*part).get()) (c->*op)();
    };
}

// Called once for the button template and once for the page layout; both tables share one Bound,
// so either set of widgets reaches the same parts.
UIActions Actions(const std::shared_ptr<Bound>& b) {
    return {
        {"Update.Open", On(b, &Bound::update, &UpdateManager::Click_OpenButton)},
        {"Update.Close", On(b, &Bound::update, &UpdateManager::Click_Close)},
        {"Update.Download", On(b, &Bound::update, &UpdateManager::Click_Download)},
        {"Advert.Watch", On(b, &Bound::advert, &UAdsButton::OnClick)},
        {"Gifts.Open",
         [b] {
             if (!b->gifts) return;
             b->gifts->SetActive(true);
             if (MainGUI::Instance) MainGUI::Instance->Close_AllGroup();
         }},
        {"Gifts.Close",
         [b] {
             if (!b->gifts) return;
             b->gifts->SetActive(false);
             if (MainGUI::Instance) MainGUI::Instance->Open_AllGroup();
         }},
        {"RateUs.Go", On(b, &Bound::rateUs, &RateUsControl::ClickGo)},
        {"RateUs.Later", On(b, &Bound::rateUs, &RateUsControl::ClickLater)},
        {"RateOffer.Rate", On(b, &Bound::rateOffer, &RateBoost::ClickRTS)},
        {"RateOffer.Close", On(b, &Bound::rateOffer, &RateBoost::ClickCLOSE)},
    };
}

// A label that code writes: no localiser puts its key back.
UILabel* OwnText(GameObject* root, const std::string& path) {
    auto* label = UIFind<UILabel>(root, path, kFile);
    if (auto* l = label->gameObject()->GetComponent<UILocalize>()) l->SetEnabled(false);
    return label;
}

// What a day of the streak gives, as its item shows it.
std::string RewardText(int day) {
    // Zero coins marks a day with another reward. Day 16 then shows the title of the showroom car
    // that matches kDay16Car; any other such day, or day 16 when the showroom lacks that car, gets
    // the level text.
    if (int coins = DailyManager::Coins(day)) return NumberFormat::Format(coins, "###,###");
    if (day == kStreakDays)
        for (const ShowroomCar& car : Showroom())
            if (car.car == DailyManager::kDay16Car) return car.title;
    return Localization::Get("LEVEL") + " +1";
}

void DailyGifts(const UILayout& layout, GameObject* uiRoot, GameObject* buttons, Bound& b) {
    // The gift button stands for today's gift while it waits; the gift panel opens from it in place of
    // the home page and hides itself 0.4 s after a day is collected, the button with it.
    GameObject* badge = UIFind(buttons, "Gift", kFile);
    GameObject* panel = UIFind(uiRoot, "DailyGift", kFile);
    b.gifts = panel;
    auto* manager = panel->AddComponent<DailyManager>();
    manager->LoadPreview = [](const std::string& car) {
        if (SceneCarLoader::Instance) SceneCarLoader::Instance->LoadCar(car);
    };
    auto* bonus = AddUIChild(uiRoot, "DailyBonus")->AddComponent<DailyBonus>();
    bonus->maxDay = kStreakDays;
    bonus->BODY = badge;
    GameObject* days = UIFind(panel, "Days", kFile);
    for (int day = 1; day <= kStreakDays; ++day) {
        // The click action is needed to build the item, but the GUIGifItem is added only
        // afterwards. The action keeps this holder and finds the component in it once stored; a
        // holder per day makes each click reach its own item.
        auto item = std::make_shared<Ref<GUIGifItem>>();
        Ref<GameObject> shown = badge;
        GameObject* g = layout.BuildTemplate("GiftItem", days,
                                             {{"Gift",
                                               [item, shown] {
                                                   if (*item) (*item)->OnClick();
                                                   if (shown) shown->SetActive(false);
                                                   if (MainGUI::Instance) MainGUI::Instance->Open_AllGroup();
                                               }}},
                                             "Day" + std::to_string(day));
        auto* gift = g->AddComponent<GUIGifItem>();
        *item = gift;
        gift->DAY = day;
        GameObject* face = UIFind(g, "Face", kFile);
        gift->ColoredItems = face->GetComponent<UISprite>();
        gift->BColl = face->GetComponent<UICollider>();
        gift->dailyManager = manager;
        OwnText(face, "Label")->SetText(Localization::Get("DAY") + " " + std::to_string(day));
        OwnText(face, "Reward")->SetText(RewardText(day));
        // Level and car days show no coin.
        if (!DailyManager::Coins(day)) UIFind<UISprite>(face, "Icon", kFile)->color = Color(0.45f, 0.75f, 1, 1);
        gift->SetWait();
        // Pushed in day order, so day 1 sits at index 0 and day 16 at index 15.
        bonus->giftSprite.push_back(gift);
    }
    if (UIGrid* grid = days->GetComponent<UIGrid>()) grid->Reposition();
}

void UpdateNotice(GameObject* uiRoot, GameObject* buttons, Bound& b) {
    GameObject* panel = UIFind(uiRoot, "UpdatePanel", kFile);
    auto* slide = panel->AddComponent<TweenPosition>();
    slide->from = kPanelOut;
    slide->to = {0, 0, 0};
    slide->duration = kSlideSeconds;
    slide->method = UITweener::Method::EaseOut;
    // The tween starts disabled and the panel is put at the starting point by hand, so nothing
    // slides while the garage is being built.
    slide->SetEnabled(false);
    panel->transform()->SetLocalPosition(kPanelOut);
    // Slid out, the panel is put away until it slides in again.
    Ref<GameObject> shown = panel;
    // A run forwards ends with the panel in view and must leave it on; only a finished run
    // backwards hides it. The Refs are tested first because the callback fires long after this
    // function has returned.
    slide->onFinished.push_back([shown, slide = Ref<TweenPosition>(slide)] {
        if (shown && slide && slide->direction() < 0) shown->SetActive(false);
    });
    auto* body = panel->AddComponent<UpdateBody>();
    body->TP = slide;
    auto* manager = AddUIChild(uiRoot, "UpdateManager")->AddComponent<UpdateManager>();
    manager->ObjBody = UIFind(buttons, "Update", kFile);
    manager->updateTexture = UIFind<UITexture>(panel, "Picture", kFile);
    manager->BODY = body;
    b.update = manager;
    UIFind(buttons, "Version", kFile)->AddComponent<VersionView>();
}

// Plays the ads service's advert over everything while it runs; Skip ends it early.
class AdvertOverlay : public Component {
  public:
    Ref<GameObject> screen;
    Ref<UILabel> left;

    // Runs on an object apart from the screen it switches, so it keeps updating while the screen
    // is hidden and can show it again.
    void Update() override {
        const bool playing = AdsService::Current().isShowing();
        // The start is noted on the first update that finds an advert playing and dropped on the
        // first without one, so the next advert counts from its own start.
        if (playing && !shownAt_) shownAt_ = Time::unscaledTime();
        if (!playing) shownAt_.reset();
        if (screen && screen->activeSelf() != playing) screen->SetActive(playing);
        if (!playing || !left) return;
        const double length = Settings::GetFloat(AdsService::kDurationSetting, AdsService::kDefaultDuration);
        // Held at zero and rounded up for the label: with a length of 10 s and 3.2 s gone, 6.8 is
        // left and it reads 7 s. Past the end it stays at 0 s until the service stops showing.
        const double rest = std::max(0.0, length - double(Time::unscaledTime() - *shownAt_));
        left->SetText(std::to_string(int(std::ceil(rest))) + " s");
    }

  private:
    std::optional<float> shownAt_;
};

}  // namespace

void GarageOnline(GameObject* uiRoot) {
    auto b = std::make_shared<Bound>();
    const UILayout layout = ui::ReadLayout(kFile);
    // The right column's buttons hide and show with the home page's right bar.
    GameObject* rightBar = UIFind(uiRoot, "RightBar", "garage.json");
    GameObject* buttons = layout.BuildTemplate("OnlineButtons", rightBar, Actions(b));
    layout.Build(uiRoot, Actions(b));
    // UpdateNotice and DailyGifts look their widgets up by path, so both builds above have to come
    // first.
    UpdateNotice(uiRoot, buttons, *b);
    DailyGifts(layout, uiRoot, buttons, *b);

    GameObject* freeCoins = UIFind(buttons, "FreeCoins", kFile);
    auto* dailyAd = AddUIChild(uiRoot, "DailyAd")->AddComponent<DailyAd>();
    dailyAd->adButton = freeCoins;
    b->advert = freeCoins->AddComponent<UAdsButton>();
    // The button and DailyAd point at each other; DailyAd sits on its own object, so hiding the
    // button does not switch it off.
    b->advert->adButtonBody = dailyAd;
    auto* rateUs = AddUIChild(uiRoot, "RateUsControl")->AddComponent<RateUsControl>();
    rateUs->body = UIFind(uiRoot, "RateUs", kFile);
    b->rateUs = rateUs;
    auto* offer = AddUIChild(uiRoot, "RateBoost")->AddComponent<RateBoost>();
    offer->Body = UIFind(uiRoot, "RateOffer", kFile);
    offer->textView = UIFind<UITexture>(uiRoot, "RateOffer/Picture", kFile);
    b->rateOffer = offer;
    AddUIChild(uiRoot, "NotificationSystem")->AddComponent<NotificationSystem>();
}

void AdvertScreen(GameObject* uiRoot) {
    const UILayout layout = ui::ReadLayout("advert.json");
    layout.Build(uiRoot, {{"Advert.Skip", [] { AdsService::Current().Close(); }}});
    auto* overlay = AddUIChild(uiRoot, "AdvertOverlay")->AddComponent<AdvertOverlay>();
    overlay->screen = UIFind(uiRoot, "Advert", layout.file());
    overlay->left = UIFind<UILabel>(uiRoot, "Advert/Left", layout.file());
}

}  // namespace content

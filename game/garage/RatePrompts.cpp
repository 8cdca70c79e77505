/*
 * Decides at startup whether to show a rating prompt, show a rewarded offer or hand out a gift,
 * using flags and a counter kept in PlayerPrefs. The prompt and the offer share the rated flag, so
 * accepting either one stops later prompts. The offer runs as a coroutine that gives up at the
 * first failed step.
 */
#include "game/garage/RatePrompts.h"

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/net/WebForm.h"
#include "engine/net/WebRequest.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Texture.h"
#include "engine/services/StorePage.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/garage/MoneyManager.h"
#include "game/online/WebService.h"

namespace {

using engine::PlayerPrefs;

constexpr const char* kVisits = "rRate";
constexpr const char* kRated = "rtusV23";
constexpr const char* kOfferAsked = "vsk";
constexpr const char* kGiftGiven = "XC55FF83RTCHFT09S7S6F5CV349";

void Hide(engine::GameObject* g) {
    if (g) g->SetActive(false);
}

std::string Trimmed(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    // Blank input ends here, so the search from the end below is sure to find a character. For "
    // ok\r\n" the start is 1 and the last is 2, giving length 2 and "ok".
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

void RateUsControl::Start() {
    mod = PlayerPrefs::GetInt(kVisits, 1);
    // The zero test comes first because the remainder by zero is undefined. With showRate 5 the
    // counter reads 1, 2, 3 and 4 on visits that only count up, and the visit that reads 5 goes
    // on.
    if (showRate <= 0 || mod % showRate != 0) {
        PlayerPrefs::SetInt(kVisits, mod + 1);
        return;
    }
    // The count starts over even when the conditions below keep the prompt hidden, so the next
    // chance is a full round away.
    PlayerPrefs::SetInt(kVisits, 1);
    if (PlayerPrefs::GetInt(kRated, 0) == 0 && DB::GetLevel().CurrentLevel > 2 && body) body->SetActive(true);
}

void RateUsControl::ClickGo() {
    PlayerPrefs::SetInt(kRated, 1);
    Hide(body);
    engine::StorePage::Open();
}

void RateUsControl::ClickLater() {
    PlayerPrefs::SetInt(kVisits, 1);
    Hide(body);
}

void RateBoost::Start() {
    if (PlayerPrefs::GetInt(kOfferAsked, 0) == 1) return;
    // One attempt per install, whatever comes of it.
    PlayerPrefs::SetInt(kOfferAsked, 1);
    StartCoroutine(Offer(), "Offer");
}

engine::Routine RateBoost::Offer() {
    std::string url = online::ServiceAddress("/vesko.aspx");
    if (url.empty()) co_return;
    engine::WebForm form;
    form.AddField("LCODE", DB::LCode());
    auto ask = engine::WebRequest::Post(url, form);
    co_await ask->Send();
    // The answer must be exactly "ok" once surrounding blanks are removed; case matters.
    if (!ask->succeeded() || Trimmed(ask->text()) != "ok") co_return;

    auto picture = engine::WebRequest::Get(online::ServiceAddress("/img/rts.jpg"));
    co_await picture->Send();
    if (!picture->succeeded()) co_return;
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    const auto bytes = picture->data();
    if (!texture->LoadImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) co_return;
    rtsImg = texture;
    if (textView) {
        textView->mainTexture = rtsImg;
        textView->MakePixelPerfect();
    }
    // The body is activated last, so a refused offer or a picture that fails to load never brings
    // it up.
    if (Body) Body->SetActive(true);
}

void RateBoost::ClickRTS() {
    PlayerPrefs::SetInt(kRated, 1);
    engine::StorePage::Open();
    if (MoneyManager::Instance) MoneyManager::Instance->AddMoney(kReward);
    Hide(Body);
}

void RateBoost::ClickCLOSE() { Hide(Body); }

void BetaGift::Start() {
    if (PlayerPrefs::GetInt(kGiftGiven, 0) != 0 || DB::GetGameVer() != 1) return;
    PlayerPrefs::SetInt(kGiftGiven, 1);
    Data::MoneyCase coins = DB::Get_Coin();
    coins.Coin = std::int32_t(std::uint32_t(coins.Coin) + std::uint32_t(kGift));  // wraps as the store's sums do
    DB::Set_Coin(coins);
    // The coin labels follow the announcement.
    MoneyManager::OnChangeMoney.Raise(coins);
}

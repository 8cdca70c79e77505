/*
 * Writes the coin balance as text on a label and follows later changes, and gives the red pulse
 * shown when coins are short.
 */
#include "game/garage/CoinLabel.h"

#include "engine/ui/NumberFormat.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/garage/MoneyManager.h"

using namespace engine;

std::string CoinLabel::CoinText(int coins) {
    // Zero needs its own text because the pattern would leave it empty.
    return coins == 0 ? "00.000" : NumberFormat::Format(coins, "###,###");
}

void CoinLabel::Start() {
    CoinLB = GetComponent<UILabel>();
    // Subscribing comes before the first read, so the label shows the stored balance at once and
    // follows changes from then on.
    changed_ = MoneyManager::OnChangeMoney.Subscribe([this](const Data::MoneyCase& total) { Show(total); });
    Show(DB::Get_Coin());
}

void CoinLabel::Show(const Data::MoneyCase& total) {
    if (CoinLB) CoinLB->SetText(CoinText(total.Coin));
}

Color LowCoinAnimation::NormalColor() {
    return Color32(130, 245, 54, 255);
}

void LowCoinAnimation::OnEnable() {
    tS = GetComponent<TweenScale>();
}

void LowCoinAnimation::BlinkError() {
    if (tS) {
        tS->SetEnabled(true);
        tS->ResetToBeginning();
        tS->PlayForward();
    }
    if (auto* label = GetComponent<UILabel>()) label->color = Color::red();
    // A second blink inside the first lasts its full second.
    CancelInvoke("BlinkEnd");
    Invoke("BlinkEnd", kBlinkSeconds, &LowCoinAnimation::BlinkEnd);
}

void LowCoinAnimation::BlinkEnd() {
    if (tS) tS->Finish();
    // The scale is set outright, so the label ends at full size even without a tween.
    transform()->SetLocalScale({1, 1, 1});
    if (auto* label = GetComponent<UILabel>()) label->color = NormalColor();
}

/*
 * Picks a delivery station for a trailer, recognises the trailer when it arrives there and pays
 * out through a popup. GetTargetPoint hands out a station object; TrailerStation::OnTriggerEnter
 * compares its own object with the trailer's TargetStation and passes the arrival to the trailer's
 * OnEnterStation. The popup is a chain of delayed calls: ShowBonus, then CloseTween, then
 * SetPassivePanel.
 */
#include "game/hauling/TrailerStation.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/data/Sfx.h"
#include "game/garage/LevelSystem.h"
#include "game/garage/MoneyManager.h"
#include "game/hauling/AttachmentV2.h"
#include "game/hauling/TrailerV2.h"

using namespace engine;

// ---- TrailerStation

void TrailerStation::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Trailer")) return;
    Rigidbody* body = other.attachedRigidbody();
    TrailerV2* trailer = body ? body->GetComponent<TrailerV2>() : nullptr;
    // Only the coupled trailer this station was chosen for is delivered here.
    if (!trailer || trailer->TargetStation.get() != gameObject() || !trailer->VC) return;
    trailer->OnEnterStation();
    if (auto* award = GetComponent<LevelUP>()) {
        award->OnLevelUP();
        Invoke("LevelUpDelay", kLevelViewDelay, &TrailerStation::LevelUpDelay);
    }
}

void TrailerStation::LevelUpDelay() {
    if (LevelUPGui::Instance) LevelUPGui::Instance->ShowLevelView();
}

// ---- TrailerStationList

void TrailerStationList::Awake() {
    Instance = this;
    // A list filled in beforehand is kept; the children are read only when it is empty.
    if (trailerStations.empty()) ReadList();
}

void TrailerStationList::ReadList() {
    trailerStations.clear();
    for (std::size_t i = 0; i < transform()->childCount(); ++i)
        trailerStations.emplace_back(transform()->GetChild(i)->gameObject());
}

GameObject* TrailerStationList::GetTargetPoint(GameObject* TrailerObj) const {
    const int n = int(trailerStations.size());
    if (n == 0 || !TrailerObj) return nullptr;
    const Vector3 from = TrailerObj->transform()->position();
    GameObject* drawn = nullptr;
    for (int i = 0; i < n; ++i) {
        // Draws may repeat, so with three stations the same near one can come up three times and
        // is then returned although a far one exists. The result is null if the last draw hits a
        // destroyed station.
        drawn = trailerStations[std::size_t(PickIndex(n))].get();
        if (drawn && Vector3::Distance(from, drawn->transform()->position()) > kFarEnough) return drawn;
    }
    return drawn;
}

// ---- TrailerBonusPopup

void TrailerBonusPopup::ShowBonus(float distance) {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    if (mtInfoLB) mtInfoLB->SetText(NumberFormat::Format(distance, "000") + "m * 10");
    // The fraction is cut after multiplying: 123.46 m is shown as 123m * 10 but pays 1234 coins,
    // not 1230.
    const int bonus = int(distance * kCoinsPerMetre);
    if (bonusLB) bonusLB->SetText(std::to_string(bonus));
    if (MoneyManager::Instance) MoneyManager::Instance->AddMoney(bonus);
    if (TweenAlpha* t = Talpha.get()) {
        t->from = 0;
        t->to = 1;
        t->duration = kFadeIn;
        t->ResetToBeginning();
        t->PlayForward();
    }
    if (BonusPanel) BonusPanel->SetActive(true);
    // Drops a close or hide still pending from an earlier bonus, which would cut this one short.
    CancelInvoke();
    Invoke("CloseTween", kShowSeconds, &TrailerBonusPopup::CloseTween);
}

void TrailerBonusPopup::CloseTween() {
    if (TweenAlpha* t = Talpha.get()) {
        t->from = 1;
        t->to = 0;
        t->duration = kFadeOut;
        t->ResetToBeginning();
        t->PlayForward();
    }
    // Counted from the start of the fade, which takes half a second, so the panel is switched off
    // only after it has faded out.
    Invoke("SetPassivePanel", kHideAfterFade, &TrailerBonusPopup::SetPassivePanel);
}

void TrailerBonusPopup::SetPassivePanel() {
    if (BonusPanel) BonusPanel->SetActive(false);
}

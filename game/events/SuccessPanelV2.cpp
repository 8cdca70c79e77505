/*
 * Builds the result panel when a finish is announced and pays out the coins. OnFinish asks the
 * manager for the mode component of the finished kind, takes its result, adds the car's bonus and
 * passes the truncated total to MoneyManager. The same amount is kept in adBonus for AdClick. The
 * mode's result has to be read before the labels are written, since they show the fields of
 * success.
 */
#include "game/events/SuccessPanelV2.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/services/Ads.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/Widgets.h"
#include "game/data/CarBonus.h"
#include "game/data/Sfx.h"
#include "game/data/VardoStatics.h"
#include "game/events/EventModes.h"
#include "game/events/EventUI.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/MoneyManager.h"
#include "game/online/VardoServices.h"

using namespace engine;
using eventui::Show;
using eventui::Text;
using Vardo::GameMode;

namespace {

int CarBonusOfCurrentCar() {
    // A missing loader, car or CarBonus each gives 0, which leaves the mode's total unchanged.
    if (!SceneCarLoader::Instance) return 0;
    GameObject* car = SceneCarLoader::Instance->LOADED_CAR.get();
    auto* bonus = car ? car->GetComponent<CarBonus>() : nullptr;
    return bonus ? bonus->Bonus : 0;
}

}  // namespace

void SuccessPanelV2::Start() {
    finished_ = OnFinishTrigger::finishTrigger.Subscribe([this](GameMode mode) { OnFinish(mode); });
}

std::string SuccessPanelV2::GameId() {
    return AdsService::ConfiguredGameId();
}

void SuccessPanelV2::OnFinish(GameMode gameMode) {
    // The advert button at the first result and then at every second one.
    const int ads = PlayerPrefs::GetInt(kAdCounterKey, kAdCounterDefault);
    PlayerPrefs::SetInt(kAdCounterKey, ads + 1);
    // The counter starts at 2, so the first result reads 2 and shows the button, the second reads
    // 3 and hides it, and the third reads 4 and shows it again.
    Show(adButton, ads % 2 == 0);
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::COIN);
    if (VardoServices::Srv)
        VardoServices::Srv->SendReportData(VardoStatics::END_EVENT, Vardo::ToString(gameMode));
    if (TAlpha) {
        TAlpha->ResetToBeginning();
        TAlpha->PlayForward();
    }
    Show(Body, true);

    const int bonus = CarBonusOfCurrentCar();
    if (bonus != 0) Text(CarBonusLB, "+" + std::to_string(bonus));
    GameEventManager* manager = GameEventManager::Instance.get();
    EventMode* mode = manager ? manager->GetEventMode(gameMode) : nullptr;
    if (mode) {
        // The whole result is replaced at each finish, so the bonus added next counts once and
        // doesn't pile up over restarts.
        success = mode->Succes();
        success.total += float(bonus);
        Text(EventNoLB, manager->GetIndex(gameMode));
        ShowKind(gameMode);
        ShowStars(success.star);
        // Coins are whole numbers: a total of 149.8 pays 149, while the total label is given the
        // untruncated value.
        const int paid = int(std::trunc(success.total));
        if (MoneyManager::Instance)
            MoneyManager::Instance->AddMoney(paid);
        else
            Debug::LogError("SuccessPanelV2: the scene has no MoneyManager; " + std::to_string(paid) +
                            " coins were not paid");
        adBonus = paid;
    }
    Text(TimeLB, NumberFormat::General(success.succesTime) + " Sc");
    Text(EventPriceLB, NumberFormat::General(success.succesPrice));
    Text(DamagePriceLB, NumberFormat::General(success.damagePrice));
    Text(TotalPriceLB, NumberFormat::General(success.total));
}

void SuccessPanelV2::ShowKind(GameMode gameMode) {
    const bool hill = gameMode == GameMode::HILLCLIMBING, rock = gameMode == GameMode::ROCKCLIMBING,
               racing = gameMode == GameMode::RACING;
    // All six objects are set on each call, so the title and icon of an earlier kind go away.
    Show(HC_Title, hill);
    Show(HC_Icon, hill);
    Show(RC_Title, rock);
    Show(RC_Icon, rock);
    Show(R_Title, racing);
    Show(R_Icon, racing);
}

void SuccessPanelV2::ShowStars(Vardo::Star star) {
    // A star value of 2 shows entries 0 and 1 and hides the rest, including any left on by a
    // better run.
    for (std::size_t i = 0; i < Stars.size(); ++i) Show(Stars[i], int(i) < int(star));
}

void SuccessPanelV2::AdClick() {
    // adBonus isn't cleared after paying, so hiding the button is what limits a result to one
    // extra payment.
    Show(adButton, false);
    if (MoneyManager::Instance) MoneyManager::Instance->AddMoney(adBonus);
    AdsService::Current().Show();
}

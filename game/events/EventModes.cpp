/*
 * Rates a finished run and works out its pay. Damage builds up in damageAmount while the run
 * lasts, and Succes combines it with the seconds left on the manager's clock. ResetRun clears
 * damage and stars between runs, so it has to come before the next rating.
 */
#include "game/events/EventModes.h"

#include <algorithm>

#include "game/events/GameEventManager.h"

void EventMode::OnEnable() {
    Listen(GameEventManager::onRestart, [this] { ResetRun(); });
    Listen(GameEventManager::onExit, [this] { ResetRun(); });
}

void EventMode::ResetRun() {
    damageAmount = 0;
    star = Vardo::Star::ONE;
}

Vardo::levelprice EventMode::Succes() {
    const float left = GameEventManager::Instance ? float(GameEventManager::Instance->currentTime.load()) : 0;
    succesTime = left;
    // Counting goes on from the stored star, so a second call without ResetRun in between could
    // add the same stars again.
    int stars = int(star);
    if (succesTime >= float(starTime)) ++stars;
    if (damageAmount == 0) ++stars;
    star = Vardo::Star(std::clamp(stars, int(Vardo::Star::ONE), int(Vardo::Star::THREE)));

    Vardo::levelprice result;
    result.star = star;
    result.succesPrice = succesTime * timeMultiplier;
    result.bonusPrice = starMultiplier * float(int(star));
    result.damagePrice = damageAmount * damageMultiplier;
    result.defaultPrice = successPrice;
    // With 2 stars at 100, a base of 500, 20 seconds at 5 and damage of 300 capped at 200, the
    // total is 200 + 600 - 200 = 600. The result's damagePrice still reads 300.
    result.total = starMultiplier * float(int(star)) + (successPrice + succesTime * timeMultiplier) -
                   std::clamp(result.damagePrice, 0.0f, std::max(0.0f, maxDamagePrice));
    // Cone penalties come off the same clock, so they count here as time used.
    result.succesTime = float(timeLimit) - left;
    return result;
}

void RockClimbing::ConiCollision() {
    if (GameEventManager::Instance) GameEventManager::Instance->SetPenalty(collisionTime);
}

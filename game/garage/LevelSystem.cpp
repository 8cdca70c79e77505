/*
 * Moves level progress from awards into the save store and shows it. Each award loads the record
 * through DB, passes it through AddProgress() and writes it back whole, so no level is cached
 * here. The views are not told of changes: they read the store when ShowDelay() or Reload() runs.
 */
#include "game/garage/LevelSystem.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"

using namespace engine;

void LevelSystem::AddProgress(Data::MyLevel& level, float gain) {
    level.UpValue += gain;
    // The surplus carries over: 0.9 plus 0.25 is 1.15, which gives one more level and a bar at
    // 0.15.
    if (level.UpValue > 1.0f) {
        level.UpValue -= 1.0f;
        level.CurrentLevel += 1;
    } else if (level.UpValue == 1.0f) {
        level.UpValue = 0;
        level.CurrentLevel += 1;
    }
}

void LevelSystem::OnUp(const LevelUP& award) {
    Data::MyLevel level = DB::GetLevel();
    // Only the last award's id is kept, so the same award twice running pays a quarter the second
    // time (0.4 becomes 0.1), but pays in full again once another came between.
    bool again = level.LastUpGuidID.value_or("") == award._UpGuidID;
    float gain = again ? award._LevelUpVal * kRepeatShare : award._LevelUpVal;
    level.LastUpGuidID = award._UpGuidID;
    AddProgress(level, gain);
    DB::SetLevel(level);
}

void LevelSystem::ArcadeLevelUp() {
    Data::MyLevel level = DB::GetLevel();
    AddProgress(level, kArcadeGain);
    DB::SetLevel(level);
}

int LevelSystem::CurrentLevel() const {
    return DB::GetLevel().CurrentLevel;
}

void LevelUP::OnLevelUP() {
    if (LevelSystem::UP)
        LevelSystem::UP->OnUp(*this);
    else
        Debug::LogWarning("LevelUP " + gameObject()->name + ": the scene has no LevelSystem");
}

void LevelUPGui::ShowLevelView() {
    Invoke("ShowDelay", kShowDelay, &LevelUPGui::ShowDelay);
}

void LevelUPGui::ShowDelay() {
    Data::MyLevel level = DB::GetLevel();
    if (Body) Body->SetActive(true);
    if (LevelNo) LevelNo->SetText(std::to_string(level.CurrentLevel));
    nextValue = level.UpValue;
    // A level was just gained: the bar starts again from empty.
    if (LevelSlider && nextValue < LevelSlider->fillAmount()) LevelSlider->SetFillAmount(0);
    anmEn = true;
    Invoke("CloseDelay", kShowSeconds, &LevelUPGui::CloseDelay);
}

void LevelUPGui::CloseDelay() {
    if (Body) Body->SetActive(false);
    anmEn = false;
}

void LevelUPGui::Update() {
    if (!anmEn || !LevelSlider) return;
    // Each frame closes a share of the remaining gap, about 3% at 0.02 seconds, so the bar slows
    // as it nears nextValue.
    LevelSlider->SetFillAmount(Mathf::Lerp(LevelSlider->fillAmount(), nextValue, Time::deltaTime() * kBarSpeed));
}

void GarageLevelView::Reload() {
    Data::MyLevel level = DB::GetLevel();
    if (LevelLB) LevelLB->SetText(std::to_string(level.CurrentLevel));
    if (LevelSlider) LevelSlider->SetFillAmount(level.UpValue);
}

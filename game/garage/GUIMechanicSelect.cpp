/*
 * Shows and changes the drivetrain settings held by a CarHelper. SetMechanicData takes the helper
 * to work on and draws its state; the two click methods change that same helper, save the choice
 * and then have the helper apply it. The helper is the only shared state, so the labels and arrows
 * are always derived from it.
 */
#include "game/garage/GUIMechanicSelect.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "game/data/Sfx.h"
#include "game/flow/CarHelper.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;
using Vardo::DifferantialType;
using Vardo::DriveType;

namespace {

void Show(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

const char* Name(DriveType d) {
    switch (d) {
        case DriveType::FWD: return "FWD";
        case DriveType::RWD: return "RWD";
        case DriveType::ALL: return "ALL";
    }
    return "";
}

}  // namespace

void GUIMechanicSelect::OnEnable() {
    // A helper set earlier is kept and redrawn; the global one is just the fallback.
    if (!helper && CarHelper::Instance) SetMechanicData(CarHelper::Instance.get());
    else if (helper) SetMechanicData(helper.get());
}

void GUIMechanicSelect::SetMechanicData(CarHelper* carHelper) {
    helper = carHelper;
    // Null drops the helper but leaves the last drawn state on the labels.
    if (!carHelper) return;
    // Data may arrive while the section is hidden; the sound is then left out.
    if (Sfx::Instance && isActiveAndEnabled()) Sfx::Instance->PlaySfx(Vardo::Sfx::MECHANIC_CHANGE);
    const DriveType drive = carHelper->DriveType;
    // ALL passes both tests. RWD with LOCK shows the rear arrow and the rear lock, ALL with LOCK
    // shows both pairs.
    const bool front = drive != DriveType::RWD, rear = drive != DriveType::FWD;
    if (driveStyleLB) driveStyleLB->SetText(Name(drive));
    Show(FWD_Arrow.get(), front);
    Show(RWD_Arrow.get(), rear);
    const bool locked = carHelper->DifferantialType == DifferantialType::LOCK;
    if (differantialTypeLB) differantialTypeLB->SetText(locked ? "LOCK" : "OPEN");
    Show(FWD_Lock.get(), locked && front);
    Show(RWD_Lock.get(), locked && rear);
}

void GUIMechanicSelect::Keep() {
    if (helper) CarHelper::SaveChoice(SceneCarLoader::GetCarKey(), helper->DriveType, helper->DifferantialType);
}

void GUIMechanicSelect::Click_DriveWheels() {
    CarHelper* h = helper ? helper.get() : CarHelper::Instance.get();
    if (!h) return;
    // Keep reads the helper field, so the fallback has to be stored there before it is called.
    helper = h;
    switch (h->DriveType) {
        case DriveType::FWD: h->DriveType = DriveType::RWD; break;
        case DriveType::RWD: h->DriveType = DriveType::ALL; break;
        case DriveType::ALL: h->DriveType = DriveType::FWD; break;
    }
    Keep();
    h->Change_DriveType();
}

void GUIMechanicSelect::Click_Differantial() {
    CarHelper* h = helper ? helper.get() : CarHelper::Instance.get();
    if (!h) return;
    helper = h;
    h->DifferantialType = h->DifferantialType == DifferantialType::LOCK ? DifferantialType::OPEN : DifferantialType::LOCK;
    Keep();
    h->Change_DifferantialType();
}

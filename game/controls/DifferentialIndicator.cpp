/*
 * Reads and changes the lock state held by CarHelper and keeps no copy of its own. Toggle does not
 * touch the label; the colour is refreshed by the listener on CarHelper's change event.
 */
#include "game/controls/DifferentialIndicator.h"

#include "engine/ui/Widgets.h"
#include "game/flow/CarHelper.h"

void DifferentialIndicator::OnEnable() {
    Listen(CarHelper::onChangeMechanicSetting, [this](CarHelper*) { Show(); });
    // Sets the right colour straight away, without waiting for a change.
    Show();
}

void DifferentialIndicator::Toggle() {
    CarHelper* helper = CarHelper::Instance;
    if (!helper) return;
    helper->DifferantialType = helper->DifferantialType == Vardo::DifferantialType::LOCK
                                   ? Vardo::DifferantialType::OPEN
                                   : Vardo::DifferantialType::LOCK;
    helper->Change_DifferantialType();
}

void DifferentialIndicator::Show() {
    bool locked = CarHelper::Instance && CarHelper::Instance->DifferantialType == Vardo::DifferantialType::LOCK;
    if (label) label->color = locked ? ActiveColor : PassiveColor;
}

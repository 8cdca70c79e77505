/*
 * Stores the chosen gear style and recolours both labels, so the chosen one gets the active colour
 * and the other the passive.
 */
#include "game/vehicle/HILOSystem.h"

#include "engine/ui/Widgets.h"

void HILOSystem::Click_HI() {
    GearStyle = Vardo::GearStyle::HI;
    Show();
}

void HILOSystem::Click_LO() {
    GearStyle = Vardo::GearStyle::LO;
    Show();
}

void HILOSystem::Show() {
    bool hi = GearStyle == Vardo::GearStyle::HI;
    if (HILabel) HILabel->color = hi ? ActiveColor : PassiveColor;
    if (LOLabel) LOLabel->color = hi ? PassiveColor : ActiveColor;
}

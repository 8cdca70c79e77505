#pragma once
// The garage pages of the car's own systems, built switched off under a UI root for the garage menu
// to open: the upgrade page (garage_upgrades.json), the lights page (garage_lights.json), the body-kit
// and drivetrain page with its overlay (garage_parts.json); and the home page's car column (garage_car_menu.json)
// that opens them, built into the menu's power-line group.
#include "content/ui/GarageMenu.h"
#include "engine/core/GameObject.h"

namespace content {

// Builds the pages and puts their roots into pages.
void CarSystemPages(engine::GameObject* uiRoot, GaragePageRoots& pages);
// The car column under the home page's power-line group.
void CarMenu(engine::GameObject* powerGraphGroup);

}  // namespace content

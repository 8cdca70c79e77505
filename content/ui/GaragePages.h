#pragma once
// The garage's tuning and wheels pages under a UI root, built switched off for the garage menu to open.
// Each closes with its close button through the menu: the tuning page then stores the displayed car's
// tuning, the wheels page stores its choice as it is switched off.
#include "content/ui/GarageMenu.h"
#include "engine/core/GameObject.h"

namespace content {

GaragePageRoots GaragePages(engine::GameObject* uiRoot);

}  // namespace content

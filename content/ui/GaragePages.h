#pragma once
// The garage's tuning and wheels pages under a UI root, with the two buttons that open them. Each page
// closes with its close button: the tuning page then stores the displayed car's tuning, the wheels page
// stores its choice as it is switched off. One page is open at a time.
#include "engine/core/GameObject.h"

namespace content {

void GaragePages(engine::GameObject* uiRoot);

}  // namespace content

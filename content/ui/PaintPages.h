#pragma once
// The garage's paint page and decal editor under a UI root, built switched off for the garage menu to
// open, with their two buttons on the home page; the decal camera's rig with its projectors beside them.
// Built after the garage menu, whose page controller they join.
#include "engine/core/GameObject.h"

namespace content {

void PaintPages(engine::GameObject* uiRoot);

}  // namespace content

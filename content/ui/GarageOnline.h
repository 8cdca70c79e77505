#pragma once
// The garage's online pages (garage_online.json) under a UI root that already holds the garage menu:
// the update notice and version label, the daily gift panel with one item per day of the streak, the
// rating prompt and offer, the daily advert's button, feedback and the games sign-in test; and the
// advert screen of the ads service (advert.json), which every scene with popups has.
#include "engine/core/GameObject.h"

namespace content {

void GarageOnline(engine::GameObject* uiRoot);
void AdvertScreen(engine::GameObject* uiRoot);

}  // namespace content

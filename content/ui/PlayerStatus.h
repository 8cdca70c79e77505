#pragma once
// What the player has, where the player sees it: the coins and the level in the garage and on the
// maps (garage_status.json, map_status.json), the damage popup of the maps, and the shared popups
// (popups.json) that every page opens through the scene's Dialog.
#include "engine/core/GameObject.h"

namespace content {

// The coin and level keepers of the garage, its coin label and level view.
void GarageStatus(engine::GameObject* uiRoot);
// The coin and level keepers of a map, its coin label, level panel and damage popup.
void MapStatus(engine::GameObject* uiRoot);
// The scene's Dialog with the popup templates.
void ScenePopups(engine::GameObject* uiRoot);

// The templates "UI/Popups/YesNo", "Confirm", "Pozitive", "Negative" and "UI/DamagePopup".
void RegisterPopups();

}  // namespace content

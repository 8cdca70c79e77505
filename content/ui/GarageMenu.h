#pragma once
// The garage's menu (garage.json) under a UI root: MainGUI with the home page's groups, the car
// selection and map selection pages with their cards, the leave-the-game question, and the pages
// other builders made (tuning, wheels, settings) handed to MainGUI. The garage camera rig moves
// between the two camera points as pages open and close.
#include "engine/core/GameObject.h"

namespace content {

struct GaragePageRoots {
    engine::GameObject* tuning = nullptr;
    engine::GameObject* wheels = nullptr;
    engine::GameObject* settings = nullptr;
    engine::GameObject* upgrade = nullptr;
    engine::GameObject* lights = nullptr;
    engine::GameObject* parts = nullptr;
};

struct GarageCameraRig {
    engine::GameObject* rig = nullptr;        // moved to a point's local position
    engine::GameObject* normal = nullptr;     // the point of every page but the car selection
    engine::GameObject* carSelect = nullptr;  // the car selection's point
};

void GarageMenu(engine::GameObject* uiRoot, const GaragePageRoots& pages, const GarageCameraRig& camera);

}  // namespace content

// The garage: its room, light and the orbit camera around the displayed car, and its menu pages.
#include "content/Content.h"
#include "content/cameras/CameraRigs.h"
#include "content/scenes/SceneParts.h"
#include "content/ui/CarSystemPages.h"
#include "content/ui/GaragePages.h"
#include "content/ui/GarageMenu.h"
#include "content/ui/GarageOnline.h"
#include "content/ui/PaintPages.h"
#include "content/ui/PlayerStatus.h"
#include "content/ui/SettingsPage.h"
#include "engine/core/Scene.h"
#include "game/flow/SCENES.h"
#include "game/garage/MainSetting.h"

namespace content {

void RegisterMain() {
    engine::SceneManager::RegisterScene(SCENES::MAIN, [](engine::Scene&) {
        using namespace engine;
        // The camera hangs in a rig that the menu moves between its two points.
        GameObject* rig = GameObject::Create("GarageCam");
        GarageCamera()->transform()->SetParent(rig->transform(), true);
        GameObject* points = GameObject::Create("CamPoints");
        GameObject* normal = GameObject::Create("Norm");
        normal->transform()->SetParent(points->transform(), false);
        GameObject* carSelect = GameObject::Create("CarSelect");
        carSelect->transform()->SetParent(points->transform(), false);
        // Down and back a little: the car stands above the row of cards.
        carSelect->transform()->SetLocalPosition({1.5f, -0.7f, -1.8f});
        parts::Sun({50, -30, 0}, 1.0f);
        parts::Atmosphere(false);
        constexpr float kCarHeading = 200;
        parts::GarageRoom(kCarHeading);
        parts::SceneServices()->GetComponent<SoundSetting>()->isGarage = true;
        parts::CarSpawner(Vardo::GAME_TYPE::GARAGE, {0, 0, 0}, kCarHeading);

        GameObject* root = parts::SceneUI();
        GarageStatus(root);
        GaragePageRoots pages = GaragePages(root);
        pages.settings = SettingsPage(root);
        CarSystemPages(root, pages);
        GarageMenu(root, pages, {rig, normal, carSelect});
        PaintPages(root);
        GarageOnline(root);
        ScenePopups(root);
    });
}

}  // namespace content

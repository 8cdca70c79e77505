// The online lobby: a title and the way back to the garage.
#include "content/Content.h"
#include "content/scenes/SceneParts.h"
#include "content/ui/UIBuild.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneLoader.h"

namespace content {

void RegisterBattleLoby() {
    engine::SceneManager::RegisterScene(SCENES::ONLINE_LOBY, [](engine::Scene&) {
        using namespace engine;
        parts::SceneServices();
        GameObject* root = parts::SceneUI();
        GameObject* page = ui::Panel(root, "Lobby");
        ui::Box(page, "Backdrop", 0, 0, 1280, 720, Color(0.1f, 0.12f, 0.16f, 1), 0);
        ui::LocalizedLabel(page, "Title", "ONLINE_LOBBY", 0, 200, 48);
        ui::Button(page, "MainMenu", "MAIN_MENU", 0, -200, [] {
            if (SceneLoader::Instance) SceneLoader::Instance->GoMain();
        });
    });
}

}  // namespace content

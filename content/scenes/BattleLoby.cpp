// The online lobby: a title and the way back to the garage.
#include "content/Content.h"
#include "content/scenes/SceneParts.h"
#include "content/ui/Layouts.h"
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
        ui::BuildLayout("lobby.json", root, {{"MainMenu", [] {
                                                  if (SceneLoader::Instance) SceneLoader::Instance->GoMain();
                                              }}});
    });
}

}  // namespace content

// The garage: the floor, light and camera around the displayed car, and the list of places to go.
#include "content/Content.h"
#include "content/scenes/SceneParts.h"
#include "content/ui/DrivingControls.h"
#include "content/ui/GaragePages.h"
#include "content/ui/Layouts.h"
#include "content/ui/PlayerStatus.h"
#include "engine/core/Scene.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneLoader.h"

namespace content {

namespace {
// Runs a scene change on the scene's loader.
std::function<void()> Go(void (SceneLoader::*fn)()) {
    return [fn] {
        if (SceneLoader::Instance) (SceneLoader::Instance.get()->*fn)();
    };
}
std::function<void()> Open(const std::string& scene) {
    return [scene] {
        if (SceneLoader::Instance) SceneLoader::Instance->OpenMap(scene);
    };
}
}  // namespace

void RegisterMain() {
    engine::SceneManager::RegisterScene(SCENES::MAIN, [](engine::Scene&) {
        using namespace engine;
        parts::MainCamera({4.5f, 2.2f, -5.5f}, {0, 0.8f, 0});
        parts::Sun({50, -30, 0}, 1.0f);
        parts::Atmosphere(false);
        parts::Slab("GarageFloor", {0, -0.1f, 0}, {24, 0.2f, 24}, Color(0.32f, 0.33f, 0.35f, 1));
        parts::Slab("BackWall", {0, 4, 10}, {24, 8, 0.3f}, Color(0.55f, 0.56f, 0.58f, 1));
        parts::SceneServices();
        parts::CarSpawner(Vardo::GAME_TYPE::GARAGE, {0, 0, 0}, 200);

        GameObject* root = parts::SceneUI();
        const engine::UILayout layout = ui::ReadLayout("garage.json");
        layout.Build(root, {{"OpenMap_02", Open(SCENES::MAP_02)},
                            {"OpenMud_Valley", Open(kDeformMap)},
                            {"PlayOnline", Go(&SceneLoader::GoDemo)},
                            {"OpenLobby", Go(&SceneLoader::GoBattleLoby)}});
        BindControlSetup(root, UIFind(root, "ControlSetup", layout.file()));
        GaragePages(root);
        GarageStatus(root);
        ScenePopups(root);
    });
}

}  // namespace content

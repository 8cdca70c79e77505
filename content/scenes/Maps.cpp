// The driving maps: "Map_02", the deformable mud map and the small "Tamsel_Style" map, each with its
// camera, light, ground, a map sign and the in-map buttons (back to the garage, restart).
#include "content/Content.h"
#include "content/scenes/SceneParts.h"
#include "content/ui/DrivingControls.h"
#include "content/ui/UIBuild.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneLoader.h"
#include "game/flow/SignalGizmos.h"
#include "game/flow/TestLabel.h"

namespace content {

namespace {

using namespace engine;

// A sign over a point of interest that bobs and turns to the camera.
void Sign(const Vector3& at) {
    GameObject* sign = parts::Slab("Sign", at, {1.2f, 1.2f, 0.1f}, Color(1, 0.8f, 0.1f, 1), false);
    auto* gizmo = sign->AddComponent<SignalGizmos>();
    gizmo->distance = 0.6f;
    gizmo->duration = 1.5f;
    gizmo->curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
}

void MapUI() {
    GameObject* root = parts::SceneUI();
    GameObject* hud = ui::Panel(root, "Hud");
    ui::Button(
        hud, "MainMenu", "MAIN_MENU", 500, 310,
        [] {
            if (SceneLoader::Instance) SceneLoader::Instance->GoMain();
        },
        220, 56);
    ui::Button(
        hud, "Restart", "RESTART", 260, 310,
        [] {
            if (SceneLoader::Instance) SceneLoader::Instance->ReloadScene();
        },
        220, 56);
    ui::Label(hud, "PhysicsStep", "", -560, 300, 18)->gameObject()->AddComponent<TestLabel>();
    DrivingHud(root);
}

void FlatMap(const std::string& scene, const Color& ground, float size, Vardo::GAME_TYPE type) {
    parts::MainCamera({0, 4, -10}, {0, 1, 0});
    parts::Sun({45, 30, 0});
    parts::Slab("Ground", {0, -0.5f, 0}, {size, 1, size}, ground);
    parts::SceneServices();
    parts::CarSpawner(type, {0, 0.2f, 0}, 0);
    Sign({6, 3, 12});
    MapUI();
    BotRouteFor(scene);
}

}  // namespace

void RegisterMaps() {
    SceneManager::RegisterScene(SCENES::MAP_02, [](Scene&) {
        FlatMap(SCENES::MAP_02, Color(0.35f, 0.42f, 0.25f, 1), 1000, Vardo::GAME_TYPE::MAP);
    });
    SceneManager::RegisterScene(kDeformMap, [](Scene&) {
        FlatMap(kDeformMap, Color(0.36f, 0.27f, 0.18f, 1), 400, Vardo::GAME_TYPE::DEFORM_MAP);
    });
    SceneManager::RegisterScene("Tamsel_Style", [](Scene&) {
        FlatMap("Tamsel_Style", Color(0.6f, 0.55f, 0.4f, 1), 300, Vardo::GAME_TYPE::MAP);
    });
}

}  // namespace content

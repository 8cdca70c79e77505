#include "game/flow/SceneLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widgets.h"
#include "game/cameras/CamBlur.h"
#include "game/flow/SCENES.h"

void SceneLoader::OpenThroughLoader(const std::string& sceneName) {
    SCENES::OPEN_NAME = sceneName;
    engine::SceneManager::LoadSceneAsync(SCENES::LOADER);
}

void SceneLoader::ReloadScene() {
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    OpenThroughLoader(active ? active->name() : SCENES::MAIN);
}

void SceneLoader::GoMain() {
    OpenThroughLoader(SCENES::MAIN);
}
void SceneLoader::OpenMap(const std::string& SceneName) {
    OpenThroughLoader(SceneName);
}
void SceneLoader::GoMap02() {
    OpenThroughLoader(SCENES::MAP_02);
}
void SceneLoader::GoDemo() {
    OpenThroughLoader("Tamsel_Style");
}

void SceneLoader::GoBattleLoby() {
    // Scene loads run one at a time, and a load held back by the overlay would keep the loader
    // scene's own load of the lobby waiting for ever: the overlay only shows its bar here.
    if (PBar) PBar->OpenScene(std::shared_ptr<engine::AsyncOperation>());
    OpenThroughLoader(SCENES::ONLINE_LOBY);
}

void SceneLoader::Init() {
    engine::UIRoot* root = engine::UIRoot::First();
    if (!root) return;
    engine::Transform* t = root->transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        engine::GameObject* child = t->GetChild(i)->gameObject();
        if (child->name != "Camera") child->SetActive(false);
    }
    if (LoaderPrefs) {
        engine::GameObject* overlay = engine::Instantiate(*LoaderPrefs, t);
        if (overlay) PBar = overlay->GetComponentInChildren<GUILoadingProgressBar>(true);
    }
    if (CamBlur::Blur) CamBlur::Blur->OpenBlur();
}

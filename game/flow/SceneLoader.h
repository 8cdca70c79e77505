#pragma once
// Scene changes: the target goes into SCENES::OPEN_NAME and the loader scene opens it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Templates.h"
#include "game/flow/GUILoadingProgressBar.h"

class SceneLoader : public engine::Component {
  public:
    static inline engine::Ref<SceneLoader> Instance;
    // The loading overlay's template (scene content).
    const engine::Template* LoaderPrefs = nullptr;
    engine::Ref<GUILoadingProgressBar> PBar;

    void Awake() override { Instance = this; }

    // Opens the active scene again.
    void ReloadScene();
    void GoMain();
    void OpenMap(const std::string& SceneName);
    void GoMap02();
    void GoDemo();
    void GoBattleLoby();
    void NextLevel() {}
    // Covers the scene's UI with the loading overlay.
    void Init();

    // Sets OPEN_NAME and loads the loader scene.
    static void OpenThroughLoader(const std::string& sceneName);
};

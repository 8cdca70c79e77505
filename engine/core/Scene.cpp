/*
 * Keeps the process-wide table of scene builders and forwards loading, the active scene and scene
 * moves to the current Engine. Registration touches only the table and needs no engine, whereas
 * the calls that load a scene or ask for the active one do. The two events also live for the whole
 * process, so their subscriptions are not tied to one scene.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// Created on first use, so scenes can be registered from static initialisers whatever order those
// run in.
std::map<std::string, SceneBuilder>& Registry() {
    static std::map<std::string, SceneBuilder> r;
    return r;
}
}  // namespace

Scene::Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (auto& g : objects_)
        if (!g->transform()->parent()) roots.push_back(g.get());
    return roots;
}

void SceneManager::RegisterScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its earlier builder.
    Registry()[name] = std::move(builder);
}

bool SceneManager::HasScene(const std::string& name) { return Registry().count(name) > 0; }

std::vector<std::string> SceneManager::RegisteredScenes() {
    std::vector<std::string> out;
    for (auto& [name, b] : Registry()) out.push_back(name);
    return out;
}

const std::map<std::string, SceneBuilder>& SceneManager::Builders() { return Registry(); }

Scene* SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }

// The same request as LoadSceneAsync with the operation dropped, so the caller gets no sign of
// progress or of an unknown name.
void SceneManager::LoadScene(const std::string& name) { Engine::Current().LoadSceneAsync(name, true); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    return Engine::Current().LoadSceneAsync(name, true);
}

Event<void(const std::string&, const std::string&)>& SceneManager::activeSceneChanged() {
    static Event<void(const std::string&, const std::string&)> e;
    return e;
}

Event<void(Scene*)>& SceneManager::sceneLoaded() {
    static Event<void(Scene*)> e;
    return e;
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    Engine& e = Engine::Current();
    // The topmost ancestor is what moves, so marking a child keeps its whole hierarchy together.
    Transform* root = object->transform()->root();
    e.MoveToScene(root->gameObject(), e.dontDestroyScene());
}

}  // namespace engine

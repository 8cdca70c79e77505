#pragma once
// Scenes: named builders that fill a fresh scene with objects, loaded (asynchronously) by name.
// Loading a scene replaces the active one; objects marked DontDestroyOnLoad live on in their own scene.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"

namespace engine {

class GameObject;

class Scene {
public:
    Scene(std::string name, int handle);
    ~Scene();
    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    std::size_t ObjectCount() const { return objects_.size(); }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int handle_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    // Builders are registered once per process, before or after the engine starts.
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static bool HasScene(const std::string& name);
    static std::vector<std::string> RegisteredScenes();

    static Scene* GetActiveScene();
    // Loads at the end of this frame; the new scene's objects wake then.
    static void LoadScene(const std::string& name);
    // The scene is built over the next frame; its progress stops at 0.9 while allowSceneActivation is
    // false and it activates in the first frame end after activation is allowed. Null for an unknown name.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    // Raised after a new scene became active, with the names of the previous and the new scene.
    static Event<void(const std::string&, const std::string&)>& activeSceneChanged();
    static Event<void(Scene*)>& sceneLoaded();

    static const std::map<std::string, SceneBuilder>& Builders();
};

// Marks a root object (or the root of the given object) to survive scene changes.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine

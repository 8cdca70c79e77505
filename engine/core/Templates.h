#pragma once
// Object templates ("CARS/…", "Character/…", popups, level items): registered factories that build a
// fresh object tree and return its root. An instance wakes only after the whole tree is built and
// placed, so every component sees its configured fields in Awake, as with a saved template.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class GameObject;
class Transform;

struct Template {
    std::string path;
    std::function<GameObject*()> build;
};

class Templates {
public:
    static void Register(const std::string& path, std::function<GameObject*()> build);
    static bool Has(const std::string& path);
    static std::vector<std::string> Paths(const std::string& prefix = {});
};

class Resources {
public:
    // Null for a path without a template.
    static const Template* Load(const std::string& path);
    // Asks every asset cache (meshes, textures, clips) to drop what nothing references any more.
    static std::shared_ptr<class AsyncOperation> UnloadUnusedAssets();
    // An asset cache registers how it releases unreferenced entries; returns how many it dropped.
    static void AddReleaseHook(std::function<std::size_t()> hook);
};

// Builds the template at a world position and rotation, optionally under a parent (world pose kept).
GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);

}  // namespace engine

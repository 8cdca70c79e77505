/*
 * Keeps a process-wide map from path to factory and turns an entry into a live object tree. Both
 * Instantiate overloads go through Build, which opens the engine's construction phase; the
 * overload closes it only after the root is placed. Release hooks form a second shared list, run
 * on demand to free cached assets.
 */
#include "engine/core/Templates.h"

#include <map>
#include <memory>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// A function-local static is created on first use, so registration from other files' static
// initialisers works.
std::map<std::string, Template>& Registry() {
    static std::map<std::string, Template> r;
    return r;
}

// Leaves the construction phase open on return, even when the factory threw and the result is
// null, so each caller must call EndConstruction.
GameObject* Build(const Template& t) {
    Engine& e = Engine::Current();
    GameObject* root = nullptr;
    e.BeginConstruction();
    try {
        root = t.build();
    } catch (const std::exception& ex) {
        Debug::LogException("building template '" + t.path + "': " + ex.what());
    }
    return root;
}
}  // namespace

void Templates::Register(const std::string& path, std::function<GameObject*()> build) {
    Registry()[path] = Template{path, std::move(build)};
}

bool Templates::Has(const std::string& path) { return Registry().count(path) > 0; }

// An empty prefix matches each path; results come out in the map's sorted order.
std::vector<std::string> Templates::Paths(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& [p, t] : Registry())
        if (p.rfind(prefix, 0) == 0) out.push_back(p);
    return out;
}

const Template* Resources::Load(const std::string& path) {
    auto& r = Registry();
    auto it = r.find(path);
    return it == r.end() ? nullptr : &it->second;
}

namespace {
std::vector<std::function<std::size_t()>>& ReleaseHooks() {
    static std::vector<std::function<std::size_t()>> hooks;
    return hooks;
}
}  // namespace

void Resources::AddReleaseHook(std::function<std::size_t()> hook) { ReleaseHooks().push_back(std::move(hook)); }

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    auto op = std::make_shared<AsyncOperation>();
    // Hooks run synchronously, so the operation is already complete when the caller receives it.
    for (auto& hook : ReleaseHooks()) hook();
    op->Complete();
    return op;
}

GameObject* Instantiate(const Template& t, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    Engine& e = Engine::Current();
    GameObject* root = Build(t);
    if (root) {
        root->transform()->SetPositionAndRotation(position, rotation);
        if (parent) root->transform()->SetParent(parent, true);
    }
    e.EndConstruction();
    return root;
}

GameObject* Instantiate(const Template& t, Transform* parent) {
    Engine& e = Engine::Current();
    GameObject* root = Build(t);
    // Passing false keeps the local values the factory set, now read relative to the parent.
    if (root && parent) root->transform()->SetParent(parent, false);
    e.EndConstruction();
    return root;
}

}  // namespace engine

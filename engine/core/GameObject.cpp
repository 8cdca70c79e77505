/*
 * Creates game objects inside a scene, hands their components to the engine and looks objects up
 * by name, path or tag. The scene owns each created object through a unique_ptr and the object
 * owns its components the same way, so the raw pointers returned here are non-owning. Searches go
 * through the loaded scenes and their roots in order and return the first match or null.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"

namespace engine {

GameObject::GameObject(std::string n, Scene* scene) : name(std::move(n)), scene_(scene) {}

GameObject::~GameObject() {
    // Components go first, last added first; the Transform (first) goes last.
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name) {
    Engine& e = Engine::Current();
    Scene* scene = e.CreationScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* g = owned.get();
    auto t = std::make_unique<Transform>();
    t->gameObject_ = g;
    t->unusedPhases_ = 0xff;
    g->transform_ = t.get();
    g->components_.push_back(std::move(t));
    scene->objects_.push_back(std::move(owned));
    // Comes last, when the scene already owns the object and its Transform is in place, so the
    // engine gets a complete object.
    e.ObjectCreated(g);
    return g;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // With no current engine the component is still stored, but no engine is told of it.
    if (auto* e = Engine::TryCurrent()) e->ComponentAttached(raw);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Engine::Current().UpdateActiveState(this);
}

namespace {
GameObject* FindByName(GameObject* g, std::string_view name) {
    GameObject* found = nullptr;
    g->Walk(false, [&](GameObject* o) {
        if (o->name == name) found = o;
        return found == nullptr;
    });
    return found;
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    Engine& e = Engine::Current();
    // "/UI/Panel" becomes "UI/Panel": a root must be named "UI", and "Panel" is looked up below
    // it. "/UI" matches roots only, while plain "UI" searches below the roots too.
    bool rooted = !nameOrPath.empty() && nameOrPath.front() == '/';
    if (rooted) nameOrPath.remove_prefix(1);
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (Scene* s : e.LoadedScenes()) {
        for (GameObject* root : s->GetRootGameObjects()) {
            if (!root->activeInHierarchy()) continue;
            if (isPath || rooted) {
                auto slash = nameOrPath.find('/');
                std::string_view first = nameOrPath.substr(0, slash);
                if (root->name != first) continue;
                if (slash == std::string_view::npos) return root;
                Transform* t = root->transform()->Find(nameOrPath.substr(slash + 1));
                // A missing or inactive target doesn't end the search, as a later root may share
                // the first name.
                if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
            } else if (GameObject* g = FindByName(root, nameOrPath)) {
                return g;
            }
        }
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (Scene* s : Engine::Current().LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects())
            root->Walk(false, [&](GameObject* o) {
                if (o->tag == tag) out.push_back(o);
                return true;
            });
    return out;
}

}  // namespace engine

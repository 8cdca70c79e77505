/*
 * Runs the game frame by frame and owns its scenes, timed calls, routines and object lifetimes.
 * Frame advances the clock, runs the phases in a fixed order and leaves queued destruction and
 * scene changes to its end, when no phase list is being walked. A component goes from Awake and
 * OnEnable through pendingStart_ to Start, then into the phase lists, which hold raw pointers.
 * Callbacks may change much of this state while it is being used, so loops copy lists, walk by
 * index or hold Refs, and check flags again after a call.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Invocation.h"
#include "engine/core/Log.h"
#include "engine/core/PeriodicTimer.h"
#include "engine/core/Random.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// The bit of unusedPhases_ that belongs to each phase, indexed by Phase.
constexpr std::uint8_t kPhaseBit[3] = {1, 2, 4};
// Frame times add up in binary fractions: a call due at 2.05 s must run in the frame that reaches it.
constexpr double kTimeSlack = 1e-7;
}  // namespace

// One requested scene. scene stays null until ProcessSceneLoads builds it; op is shared with the
// caller, who watches and permits the activation through it.
struct Engine::PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    std::unique_ptr<Scene> scene;  // built, waiting for activation
};

// The standard heap functions keep the greatest element in front, so the comparison is turned
// round: the earliest due time comes first, and among equal times the lowest seq, which is the
// order of scheduling.
struct Engine::InvokeOrder {
    bool operator()(const std::shared_ptr<Invocation>& a, const std::shared_ptr<Invocation>& b) const {
        return a->due != b->due ? a->due > b->due : a->seq > b->seq;
    }
};

Engine::Engine(EngineOptions options) : options_(options) {
    if (g_current) throw std::logic_error("only one engine may run at a time");
    // Set before the rest of the setup, so that code called from here can already reach the engine
    // through Current().
    g_current = this;
    start_ = std::chrono::steady_clock::now();
    Random::InitState(options_.seed);
    timers_ = std::make_unique<TimerService>(options_.headless);
    Screen::SetSize(options_.screenWidth, options_.screenHeight);
    // Two scenes exist from the start and count as loaded: an unnamed active one, so objects can
    // be created before any load, and one whose objects outlive scene changes, since a change
    // unloads just the active scene.
    scenes_.push_back(std::make_unique<Scene>("", nextSceneHandle_++));
    active_ = scenes_.back().get();
    active_->loaded_ = true;
    scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad", nextSceneHandle_++));
    ddol_ = scenes_.back().get();
    ddol_->loaded_ = true;
}

Engine::~Engine() {
    DestroyAll();
    // Owned systems go after the objects (whose OnDestroy may still call them), newest first.
    while (!owned_.empty()) {
        // Taken off the list of systems before it is freed, so systems_ holds no pointer to a dead
        // one.
        RemoveSystem(owned_.back().get());
        owned_.pop_back();
    }
    timers_->Shutdown();
    routines_.clear();
    invokeHeap_.clear();
    // Cleared last, because the OnDestroy callbacks and system destructors above may still ask for
    // Current().
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

// ---------------------------------------------------------------- frame loop

void Engine::Frame(double realDelta) {
    ClockState& c = clock;
    realDelta = std::max(0.0, realDelta);
    c.frameCount++;
    c.unscaledDeltaTime = realDelta;
    c.unscaledTime += realDelta;
    // Headless, real time is the sum of the deltas passed in, so a run does not depend on how fast
    // the machine is; otherwise it is read from the steady clock.
    if (options_.headless)
        c.realtime += realDelta;
    else
        c.realtime = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // The limit applies before the scale: a 2 s hitch with a maximum of 0.1 s at half speed
    // advances game time by 0.05 s.
    c.deltaTime = std::min(realDelta, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;

    // Each round walks a copy, so a system may add or remove systems during its call. One removed
    // midway still gets its call in that round, so it must stay alive until the round is over.
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->ReadInput();
    timers_->FireDue(c.realtime);
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->BeginFrame();

    c.accumulator += c.deltaTime;
    // The most fixed steps one frame may take, at least one. A maximum delta of 0.33 s with steps
    // of 0.02 s gives 16.5, rounded up to 17.
    int maxSteps = std::max(1, int(std::ceil(c.maximumDeltaTime / c.fixedDeltaTime)));
    int steps = 0;
    // The small tolerance lets a sum that lands a rounding error short of a full step still count
    // as one.
    while (c.accumulator + 1e-9 >= c.fixedDeltaTime && steps < maxSteps) {
        c.accumulator -= c.fixedDeltaTime;
        c.fixedTime += c.fixedDeltaTime;
        c.fixedStepCount++;
        c.inFixedStep = true;
        // Components enabled since the last flush get their Start before their first FixedUpdate;
        // the same is done ahead of Update and LateUpdate.
        FlushStarts();
        RunPhase(kFixed);
        for (auto* s : std::vector<EngineSystem*>(systems_)) s->FixedStep(float(c.fixedDeltaTime));
        c.inFixedStep = false;
        ResumeRoutines(WaitKind::FixedStep);
        ++steps;
    }
    // When the step limit was hit, time beyond one step is dropped. Otherwise a slow frame would
    // leave more steps to the next, which would be slower still.
    if (steps == maxSteps) c.accumulator = std::min(c.accumulator, c.fixedDeltaTime);

    FlushStarts();
    RunPhase(kUpdate);
    RunInvokes();
    ResumeRoutines(WaitKind::Frame);

    FlushStarts();
    RunPhase(kLate);
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->LateFrame();
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->Render();
    ResumeRoutines(WaitKind::EndOfFrame);

    // Destruction comes after rendering and the last routines, so an object queued during the
    // frame can be used until here. Scene loads follow, and the lists are compacted once nothing
    // else will leave holes in them.
    ProcessDestroys();
    ProcessSceneLoads();
    CompactPhases();
}

void Engine::RunFrames(int n) {
    for (int i = 0; i < n && !quit_; ++i) Frame();
}

void Engine::RunSeconds(double seconds) {
    // Measured in game time, with a tolerance so that rounding does not cost an extra frame.
    double end = clock.time + seconds - 1e-9;
    while (clock.time < end && !quit_) {
        Frame();
        // With the time scale at zero clock.time stands still, and the loop would not reach its
        // end.
        if (clock.timeScale <= 0) break;
    }
}

// Counts unscaled time, so the limit also holds while the game is paused. pred is tested before
// the first frame, and true at once runs none.
bool Engine::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
    double end = clock.unscaledTime + maxSeconds;
    while (!pred()) {
        if (clock.unscaledTime >= end || quit_) return false;
        Frame();
    }
    return true;
}

void Engine::Quit() {
    if (quit_) return;
    // Set before the callbacks, so a Quit called from OnApplicationQuit returns at once.
    quit_ = true;
    for (Scene* s : LoadedScenes())
        for (auto& g : s->objects_)
            for (std::size_t i = 0; i < g->components_.size(); ++i) {
                Component* comp = g->components_[i].get();
                if (comp->awoken_) SafeCall(comp, "OnApplicationQuit", [comp] { comp->OnApplicationQuit(); });
            }
}

void Engine::AddSystem(EngineSystem* s) { systems_.push_back(s); }
void Engine::RemoveSystem(EngineSystem* s) { std::erase(systems_, s); }

EngineSystem* Engine::AdoptSystem(std::unique_ptr<EngineSystem> s) {
    EngineSystem* raw = s.get();
    owned_.push_back(std::move(s));
    AddSystem(raw);
    return raw;
}

void Engine::LogCallbackException(Component* c, const char* callback, const char* what) {
    Debug::LogException(c->TypeName() + " on '" + (c->gameObject() ? c->gameObject()->name : "?") + "' in " +
                        callback + ": " + what);
}

// ---------------------------------------------------------------- phases

void Engine::FlushStarts() {
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : batch) {
            Component* c = ref.get();
            // An entry may be dead, doubled or disabled by now. Dropping a disabled one loses
            // nothing: started_ is still false, so enabling it puts it back in pendingStart_.
            if (!c || c->started_ || !c->isActiveAndEnabled() || c->destroyQueued_) continue;
            c->started_ = true;
            SafeCall(c, "Start", [c] { c->Start(); });
            // Start may have destroyed or disabled its own component, so ref is tested before c is
            // touched again.
            if (ref && c->isActiveAndEnabled()) AddToPhases(c);
        }
    }
}

void Engine::RunPhase(Phase phase) {
    auto& list = phases_[phase];
    // The length is fixed up front: components added by these calls wait for the next run of this
    // phase.
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        switch (phase) {
            case kFixed: SafeCall(c, "FixedUpdate", [c] { c->FixedUpdate(); }); break;
            case kUpdate: SafeCall(c, "Update", [c] { c->Update(); }); break;
            case kLate: SafeCall(c, "LateUpdate", [c] { c->LateUpdate(); }); break;
        }
        // The component may have been removed or destroyed by its own call; the list may have grown.
        if (list[i] == c && (c->unusedPhases_ & kPhaseBit[phase])) {
            list[i] = nullptr;
            c->phaseSlot_[phase] = -1;
            phasesDirty_ = true;
        }
    }
}

void Engine::AddToPhases(Component* c) {
    for (int p = 0; p < 3; ++p) {
        // A slot of 0 or more means it is already listed, so adding it twice does not lead to two
        // calls a frame.
        if (c->phaseSlot_[p] >= 0 || (c->unusedPhases_ & kPhaseBit[p])) continue;
        c->phaseSlot_[p] = int(phases_[p].size());
        phases_[p].push_back(c);
    }
}

void Engine::RemoveFromPhases(Component* c) {
    for (int p = 0; p < 3; ++p) {
        if (c->phaseSlot_[p] < 0) continue;
        // Leaves a hole instead of erasing, since RunPhase may be walking this list and the slots
        // of later components must stay right.
        phases_[p][std::size_t(c->phaseSlot_[p])] = nullptr;
        c->phaseSlot_[p] = -1;
        phasesDirty_ = true;
    }
}

// Closes the holes and keeps the order. From [A, null, C], C moves from slot 2 to 1 and its
// phaseSlot_ is updated to match. Must not run while a phase is being walked.
void Engine::CompactPhases() {
    if (!phasesDirty_) return;
    phasesDirty_ = false;
    for (int p = 0; p < 3; ++p) {
        auto& list = phases_[p];
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[r]->phaseSlot_[p] = int(w);
            list[w++] = list[r];
        }
        list.resize(w);
    }
}

// ---------------------------------------------------------------- lifecycle

void Engine::Awaken(GameObject* g) {
    if (!g->live_ || !g->activeInHierarchy_) return;
    // Callbacks may add components: walk by index.
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (c->destroyQueued_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            SafeCall(c, "Awake", [c] { c->Awake(); });
            if (!g->activeInHierarchy_ || !g->live_) return;  // Awake deactivated its own object
        }
        if (c->enabled_ && !c->running_ && !c->destroyQueued_) {
            c->running_ = true;
            SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
            // OnEnable may have disabled the component again, in which case it is not queued or
            // listed.
            if (!c->running_) continue;
            if (c->started_)
                AddToPhases(c);
            else
                pendingStart_.emplace_back(c);
        }
    }
}

// Undoes Awaken when an object becomes inactive or is destroyed. Routines stop for disabled
// components too, which is why that happens before the running_ test.
void Engine::Deactivate(GameObject* g) {
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        StopRoutines(c, nullptr, {});
        if (!c->running_) continue;
        c->running_ = false;
        RemoveFromPhases(c);
        SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
        c->listening_.clear();
    }
}

// Handles a component added to an existing object. On a live, active object it wakes at once,
// inside the call that adds it, while Start waits for the next flush.
void Engine::ComponentAttached(Component* c) {
    GameObject* g = c->gameObject_;
    if (constructing_ > 0) {
        // Configured first, woken when the construction ends.
        constructed_.emplace_back(g);
        return;
    }
    if (!g->live_ || !g->activeInHierarchy_) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        SafeCall(c, "Awake", [c] { c->Awake(); });
    }
    if (c->enabled_ && !c->running_ && g->activeInHierarchy_ && !c->destroyQueued_) {
        c->running_ = true;
        SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
        if (c->running_) pendingStart_.emplace_back(c);
    }
}

void Engine::ComponentEnabledChanged(Component* c) {
    GameObject* g = c->gameObject_;
    // A component not yet awoken is left alone: Awaken reads enabled_ later, when its object goes
    // live or becomes active.
    if (!g || !g->live_ || !g->activeInHierarchy_ || !c->awoken_ || c->destroyQueued_) return;
    if (c->enabled_ && !c->running_) {
        c->running_ = true;
        SafeCall(c, "OnEnable", [c] { c->OnEnable(); });
        if (!c->running_) return;
        if (c->started_)
            AddToPhases(c);
        else
            pendingStart_.emplace_back(c);
    } else if (!c->enabled_ && c->running_) {
        // Unlike Deactivate, disabling a component leaves its routines running.
        c->running_ = false;
        RemoveFromPhases(c);
        SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
        c->listening_.clear();
    }
}

// Works in two passes: first the flags of the whole subtree, then the callbacks, so that a
// callback sees the final state of its relatives. The lists are checked again on the way, because
// an earlier callback may have switched an object back or destroyed the state it was in.
void Engine::UpdateActiveState(GameObject* root) {
    // New activeInHierarchy values for the subtree, then the callbacks, parent first.
    std::vector<GameObject*> woke, slept;
    std::function<void(GameObject*, bool)> visit = [&](GameObject* g, bool parentActive) {
        bool now = parentActive && g->activeSelf_;
        if (now != g->activeInHierarchy_) {
            g->activeInHierarchy_ = now;
            (now ? woke : slept).push_back(g);
        }
        for (Transform* t : std::vector<Transform*>(g->transform_->children_)) visit(t->gameObject(), now);
    };
    Transform* parent = root->transform_->parent_;
    visit(root, parent ? parent->gameObject()->activeInHierarchy_ : true);
    for (GameObject* g : slept)
        if (g->live_) Deactivate(g);
    for (GameObject* g : woke)
        if (g->live_ && g->activeInHierarchy_) Awaken(g);
}

// While a scene is being built, new objects belong to it and not to the active scene.
Scene* Engine::CreationScene() const { return buildTargets_.empty() ? active_ : buildTargets_.back(); }

void Engine::ObjectCreated(GameObject* g) {
    if (constructing_ > 0) {
        constructed_.emplace_back(g);
        return;
    }
    // Objects made in a loaded scene are live at once; those in a scene still being built wait for
    // GoLive at activation.
    g->live_ = g->scene_->loaded_;
}

void Engine::BeginConstruction() { ++constructing_; }

// Nested constructions count, and just the outermost end wakes what was built. Children and
// components can thus be set up completely before the first Awake.
void Engine::EndConstruction() {
    if (--constructing_ > 0) return;
    // Moved out first, so constructions begun by the callbacks below collect into a fresh list.
    auto built = std::move(constructed_);
    constructed_.clear();
    std::vector<GameObject*> roots, grown;
    for (auto& ref : built) {
        GameObject* g = ref.get();
        if (!g || !g->scene_->loaded_) continue;  // a scene still being built goes live on activation
        if (g->live_) {
            grown.push_back(g);  // a live object that got components during the construction
            continue;
        }
        Transform* top = g->transform_;
        while (top->parent_ && !top->parent_->gameObject()->live_) top = top->parent_;
        // Keeps only the topmost objects that are not live, as GoLive covers their subtrees: of a
        // car with four wheels, the car alone is kept. An object recorded twice does no harm,
        // because the second GoLive finds it live.
        if (top->gameObject() == g) roots.push_back(g);
    }
    for (GameObject* r : roots) GoLive(r);
    for (GameObject* g : grown) Awaken(g);
}

// Marks the whole subtree live before the first Awake, so a parent's Awake finds its children live
// as well.
void Engine::GoLive(GameObject* root) {
    std::vector<GameObject*> order;
    root->Walk(true, [&](GameObject* g) {
        if (!g->live_) {
            g->live_ = true;
            order.push_back(g);
        }
        return true;
    });
    for (GameObject* g : order) Awaken(g);
}

void Engine::MoveToScene(GameObject* root, Scene* scene) {
    std::vector<GameObject*> tree;
    root->Walk(true, [&](GameObject* g) {
        tree.push_back(g);
        return true;
    });
    for (GameObject* g : tree) {
        Scene* from = g->scene_;
        if (from == scene) continue;
        auto it = std::find_if(from->objects_.begin(), from->objects_.end(), [g](auto& p) { return p.get() == g; });
        if (it == from->objects_.end()) continue;
        // from and scene differ here, so the push_back cannot invalidate the iterator erased next.
        // Ownership moves with the pointer, and the object keeps its address.
        scene->objects_.push_back(std::move(*it));
        from->objects_.erase(it);
        g->scene_ = scene;
    }
}

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->loaded_) out.push_back(s.get());
    return out;
}

// Splits "Car/Body/Door" into the root name "Car" and the rest "Body/Door", which is looked up
// below that root. Several roots may share a name, so a failed lookup goes on to the next. One
// leading slash is ignored.
GameObject* Engine::FindByPath(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Scene* s : LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects()) {
            if (root->name != first || root->destroyQueued_) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
    return nullptr;
}

// Counts the objects held by the scenes in scenes_, active or not; a scene still waiting in loads_
// is not included.
std::size_t Engine::LiveObjectCount() const {
    std::size_t n = 0;
    for (auto& s : scenes_) n += s->objects_.size();
    return n;
}

// ---------------------------------------------------------------- destruction

void Engine::Destroy(Object* o, float delay) {
    if (!o) return;
    if (delay > 0) {
        delayedDestroys_.emplace_back(clock.time + delay, Ref<Object>(o));
        return;
    }
    if (auto* g = dynamic_cast<GameObject*>(o)) {
        if (g->destroyQueued_) return;
        g->destroyQueued_ = true;
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("a Transform cannot be destroyed; destroy its object instead");
            return;
        }
        if (c->destroyQueued_) return;
        c->destroyQueued_ = true;
    }
    destroyQueue_.emplace_back(o);
}

void Engine::DestroyImmediate(Object* o) {
    if (!o) return;
    if (auto* c = dynamic_cast<Component*>(o); c && dynamic_cast<Transform*>(c)) return;
    DestroyNow(o);
}

void Engine::ProcessDestroys() {
    if (!delayedDestroys_.empty()) {
        // Entries that fell due join the queue here and so go in this same pass; the next line
        // removes them, along with those whose object has died in the meantime.
        for (auto& [due, ref] : delayedDestroys_)
            if (due <= clock.time && ref) Destroy(ref.get());
        std::erase_if(delayedDestroys_, [&](auto& p) { return p.first <= clock.time || !p.second; });
    }
    // Destroying can queue more (OnDestroy destroying others): loop until quiet.
    while (!destroyQueue_.empty()) {
        auto batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        // The batch holds Refs, so an object already freed together with its parent is skipped.
        for (auto& ref : batch)
            if (Object* o = ref.get()) DestroyNow(o);
    }
}

void Engine::DestroyNow(Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) {
        DestroyObjectTree(g);
        return;
    }
    auto* c = dynamic_cast<Component*>(o);
    if (!c) return;
    GameObject* g = c->gameObject_;
    StopRoutines(c, nullptr, {});
    c->CancelInvoke();
    // OnDisable comes before OnDestroy, and OnDestroy goes only to components that had their
    // Awake. destroyedCalled_ is set first, so a nested destruction does not call it again.
    if (c->running_) {
        c->running_ = false;
        RemoveFromPhases(c);
        SafeCall(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->awoken_ && !c->destroyedCalled_) {
        c->destroyedCalled_ = true;
        SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    // Repeated because the callbacks may have put the component back into the phase lists, which
    // must hold no pointer to it once it is freed.
    RemoveFromPhases(c);
    c->listening_.clear();
    auto& comps = g->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    if (it != comps.end()) comps.erase(it);
}

// Destroys in three rounds: OnDisable for the whole subtree, OnDestroy for all of it, then the
// freeing. Callbacks in the first two rounds can therefore still reach their parents and children.
void Engine::DestroyObjectTree(GameObject* root) {
    std::vector<Ref<GameObject>> tree;
    root->Walk(true, [&](GameObject* g) {
        g->destroyQueued_ = true;
        tree.emplace_back(g);
        return true;
    });
    for (auto& ref : tree)
        if (GameObject* g = ref.get(); g && g->live_) Deactivate(g);
    for (auto& ref : tree) {
        GameObject* g = ref.get();
        if (!g) continue;
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            c->CancelInvoke();
            StopRoutines(c, nullptr, {});
            RemoveFromPhases(c);
            if (c->awoken_ && !c->destroyedCalled_) {
                c->destroyedCalled_ = true;
                SafeCall(c, "OnDestroy", [c] { c->OnDestroy(); });
            }
        }
    }
    // Unlink from the parent, then free the whole subtree.
    if (Transform* p = root->transform_->parent_) std::erase(p->children_, root->transform_);
    root->transform_->parent_ = nullptr;
    for (auto& ref : tree) {
        GameObject* g = ref.get();
        if (!g) continue;
        Scene* s = g->scene_;
        auto it = std::find_if(s->objects_.begin(), s->objects_.end(), [g](auto& p) { return p.get() == g; });
        if (it != s->objects_.end()) {
            // Ownership is taken out of the list before the object dies, so its destructor runs
            // with the scene's list already in order. The links are cut because relatives may have
            // been freed before it.
            std::unique_ptr<GameObject> owned = std::move(*it);
            s->objects_.erase(it);
            owned->transform_->children_.clear();
            owned->transform_->parent_ = nullptr;
        }
    }
}

void Engine::UnloadScene(Scene* s) {
    // Systems hear of it first, while the scene's objects still exist, so they can let go of what
    // they hold.
    for (auto* sys : std::vector<EngineSystem*>(systems_)) sys->SceneUnloading(*s);
    for (GameObject* root : s->GetRootGameObjects()) DestroyObjectTree(root);
    s->objects_.clear();
    s->loaded_ = false;
}

void Engine::DestroyAll() {
    ProcessDestroys();
    for (auto& s : scenes_)
        if (s->loaded_) UnloadScene(s.get());
    loads_.clear();
    scenes_.clear();
    active_ = ddol_ = nullptr;
    pendingStart_.clear();
    for (auto& p : phases_) p.clear();
}

// ---------------------------------------------------------------- timed calls

void Engine::AddInvoke(Component* owner, std::string name, double delay, double rate, std::function<void()> fn) {
    auto inv = std::make_shared<Invocation>();
    inv->owner = owner;
    inv->name = std::move(name);
    inv->due = clock.time + std::max(0.0, delay);
    inv->rate = rate;
    inv->seq = ++invokeSeq_;
    inv->fn = std::move(fn);
    owner->invokes_.push_back(inv);
    invokeHeap_.push_back(std::move(inv));
    std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeOrder{});
}

void Engine::RunInvokes() {
    const std::uint64_t limit = invokeSeq_;  // calls added while running wait for the next frame
    const double now = clock.time;
    std::vector<std::shared_ptr<Invocation>> deferred;
    while (!invokeHeap_.empty()) {
        auto& top = invokeHeap_.front();
        // The earliest call is in front, so the first one not yet due ends the loop.
        if (top->due > now + kTimeSlack) break;
        std::pop_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeOrder{});
        auto inv = std::move(invokeHeap_.back());
        invokeHeap_.pop_back();
        Component* owner = inv->owner.get();
        if (inv->cancelled || !owner) continue;
        // Set aside instead of pushed back, because it is due and would come straight to the front
        // again.
        if (inv->seq > limit) {
            deferred.push_back(std::move(inv));
            continue;
        }
        bool repeat = inv->rate >= 0;
        // A one-time call leaves its owner's list before it runs, so the function can schedule
        // itself anew.
        if (!repeat) std::erase(owner->invokes_, inv);
        SafeCall(owner, inv->name.c_str(), inv->fn);
        // The function may have cancelled its own repetition or destroyed its owner, so both are
        // checked after the call.
        if (repeat && !inv->cancelled && inv->owner) {
            if (inv->rate > 0) {
                // Counts from the due time, not from now, so the interval does not drift. Due at
                // 1.0 with a rate of 0.5 in a frame at 2.1, it runs for 1.0, 1.5 and 2.0, and 2.5
                // waits.
                inv->due += inv->rate;
            } else {
                inv->due = now;
                inv->seq = ++invokeSeq_;
            }
            if (inv->rate > 0 && inv->due <= now + kTimeSlack) {
                // Keep catching up within this frame.
                invokeHeap_.push_back(std::move(inv));
                std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeOrder{});
            } else {
                deferred.push_back(std::move(inv));
            }
        }
    }
    for (auto& inv : deferred) {
        invokeHeap_.push_back(std::move(inv));
        std::push_heap(invokeHeap_.begin(), invokeHeap_.end(), InvokeOrder{});
    }
}

// Cancelled calls stay in the heap until they come due, so they are filtered out here.
std::size_t Engine::PendingInvokeCount() const {
    return std::size_t(std::count_if(invokeHeap_.begin(), invokeHeap_.end(),
                                     [](auto& i) { return !i->cancelled && i->owner; }));
}

// ---------------------------------------------------------------- routines

Coroutine Engine::StartRoutine(Component* owner, Routine routine, std::string name) {
    GameObject* g = owner->gameObject_;
    if (!g || !g->activeInHierarchy_) {
        Debug::LogWarning("routine '" + name + "' not started: '" + (g ? g->name : "?") + "' is inactive");
        return {};
    }
    auto task = std::make_shared<RoutineTask>();
    task->root = routine.Release();
    if (!task->root) return {};
    task->current = task->root;
    task->root.promise().task = task.get();
    task->owner = owner;
    task->name = std::move(name);
    task->id = ++routineSeq_;
    // Listed before its first run, so that StopRoutines finds it even when the routine stops
    // itself in that run.
    routines_.push_back(task);
    // The body runs up to its first wait before StartRoutine returns.
    Resume(task);
    return Coroutine(task);
}

void Engine::Resume(const std::shared_ptr<RoutineTask>& task) {
    if (task->finished) return;
    task->wait = {};
    // Marks the frame as running. StopRoutines must not destroy a frame that is executing, so it
    // only sets finished and leaves the freeing to the lines after resume().
    task->resuming = true;
    task->current.resume();
    task->resuming = false;
    if (task->finished) {  // stopped from inside its own run
        if (task->root) std::exchange(task->root, {}).destroy();
        return;
    }
    // The end is judged by root, not by the handle just resumed. An exception is logged here and
    // goes no further, so one failing routine does not end the frame.
    if (task->root.done()) {
        task->finished = true;
        if (auto err = task->root.promise().error) {
            Component* owner = task->owner.get();
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Debug::LogException((owner ? owner->TypeName() : std::string("?")) + " routine '" + task->name +
                                    "': " + e.what());
            } catch (...) {
                Debug::LogException((owner ? owner->TypeName() : std::string("?")) + " routine '" + task->name +
                                    "': unknown exception");
            }
        }
    }
}

void Engine::ResumeRoutines(WaitKind kind) {
    // Routines started during this pass lie beyond n and wait for a later one. The shared pointer
    // is copied because such a start may reallocate the list.
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
        std::shared_ptr<RoutineTask> t = routines_[i];
        if (t->finished) continue;
        if (!t->owner) {
            t->finished = true;
            continue;
        }
        // Each wait kind belongs to one of the passes. Comparing counters with > makes a wait
        // begun in this frame or step last until the next, while EndOfFrame uses >= and may end in
        // the same frame. For Task, a routine that no longer exists counts as finished.
        const WaitState& w = t->wait;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::FixedStep: ready = kind == WaitKind::FixedStep && clock.fixedStepCount > w.fixedStep; break;
            case WaitKind::EndOfFrame: ready = kind == WaitKind::EndOfFrame && clock.frameCount >= w.frame; break;
            case WaitKind::Frame: ready = kind == WaitKind::Frame && clock.frameCount > w.frame; break;
            case WaitKind::GameTime: ready = kind == WaitKind::Frame && clock.time + kTimeSlack >= w.until; break;
            case WaitKind::RealTime: ready = kind == WaitKind::Frame && clock.realtime + kTimeSlack >= w.until; break;
            case WaitKind::Until: ready = kind == WaitKind::Frame && clock.frameCount > w.frame && w.pred(); break;
            case WaitKind::Task: {
                auto other = w.task.lock();
                ready = kind == WaitKind::Frame && (!other || other->finished);
                break;
            }
            case WaitKind::None: ready = kind == WaitKind::Frame; break;
        }
        if (ready) Resume(t);
    }
    std::erase_if(routines_, [](auto& t) { return t->finished; });
}

// Stops the routines of owner: one task if only is given, else those with the given name, else
// all. They are just marked here, and ResumeRoutines drops them from the list, so it may be called
// while that list is being walked.
void Engine::StopRoutines(Component* owner, const RoutineTask* only, std::string_view name) {
    for (auto& t : routines_) {
        if (t->finished || t->owner.get() != owner) continue;
        if (only && t.get() != only) continue;
        if (!only && !name.empty() && t->name != name) continue;
        t->finished = true;
        // Free the frame now (it may hold references into the owner), unless it is the one running.
        if (t->root && !t->resuming) {
            // root is emptied before the frame is destroyed, so code run by the frame's
            // destructors no longer finds the handle.
            auto h = std::exchange(t->root, {});
            h.destroy();
        }
    }
}

std::size_t Engine::RunningRoutineCount() const {
    return std::size_t(std::count_if(routines_.begin(), routines_.end(), [](auto& t) { return !t->finished; }));
}

// ---------------------------------------------------------------- scenes

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name, bool allowActivation) {
    auto& builders = SceneManager::Builders();
    if (!builders.count(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded: no scene of that name is registered");
        return nullptr;
    }
    auto load = std::make_unique<PendingLoad>();
    load->name = name;
    load->op = std::make_shared<AsyncOperation>();
    load->op->allowSceneActivation = allowActivation;
    auto op = load->op;
    loads_.push_back(std::move(load));
    return op;
}

void Engine::ProcessSceneLoads() {
    // One load at a time, in request order: build it, then activate it once allowed.
    while (!loads_.empty()) {
        PendingLoad& load = *loads_.front();
        if (!load.scene) {
            load.scene = std::make_unique<Scene>(load.name, nextSceneHandle_++);
            buildTargets_.push_back(load.scene.get());
            const int depth = constructing_;
            BeginConstruction();
            std::string failure;
            try {
                SceneManager::Builders().at(load.name)(*load.scene);
            } catch (const std::exception& e) {
                failure = e.what();
                // Constructions the throw left open end here.
                constructing_ = depth + 1;
            }
            EndConstruction();
            buildTargets_.pop_back();
            if (!failure.empty()) {
                // A scene that cannot be built does not open: the active scene stays.
                Debug::LogError("Scene '" + load.name + "' couldn't be loaded: " + failure);
                // Taken out of the queue but kept alive until the end of this block, since load
                // still refers to it.
                std::unique_ptr<PendingLoad> failed = std::move(loads_.front());
                loads_.erase(loads_.begin());
                UnloadScene(failed->scene.get());
                failed->op->Fail(failure);
                continue;
            }
            load.op->SetProgress(0.9f);
            return;  // activation at the earliest in the next frame
        }
        // A load that is not allowed yet also holds back those queued behind it.
        if (!load.op->allowSceneActivation) return;

        std::unique_ptr<PendingLoad> done = std::move(loads_.front());
        loads_.erase(loads_.begin());
        // Copied now, because the old scene is freed before the change is announced.
        std::string previous = active_ ? active_->name() : std::string();
        Scene* old = active_;
        if (old) {
            UnloadScene(old);
            std::erase_if(scenes_, [old](auto& s) { return s.get() == old; });
        }
        Scene* next = done->scene.get();
        scenes_.push_back(std::move(done->scene));
        // Set before GoLive, so objects created by an Awake in the new scene land in it and are
        // live at once.
        next->loaded_ = true;
        active_ = next;
        clock.levelLoadTime = clock.time;
        for (GameObject* root : next->GetRootGameObjects()) GoLive(root);
        // Announced after Awake and OnEnable of the new objects but before their Start, which
        // waits for the next flush. The operation completes last, when the scene is in place.
        SceneManager::sceneLoaded().Raise(next);
        SceneManager::activeSceneChanged().Raise(previous, next->name());
        done->op->Complete();
    }
}

}  // namespace engine

#pragma once
// The engine: one instance runs the scenes, the clock and the frame loop. A frame does, in order:
//   1. advance the clock (deltaTime = min(frame time, maximumDeltaTime) x timeScale)
//   2. systems' ReadInput (queued input takes effect); fire due periodic timers (headless: each callback
//      finishes before the frame goes on)
//   3. systems' BeginFrame
//   4. fixed steps while the accumulated game time allows (at most maximumDeltaTime's worth):
//      pending Starts, FixedUpdate, systems' FixedStep (physics and its collision calls),
//      routines waiting for the fixed step
//   5. pending Starts, Update, due timed calls, routines (next frame, seconds, until, operations)
//   6. pending Starts, LateUpdate, systems' LateFrame, systems' Render, end-of-frame routines
//   7. destruction of what was destroyed during the frame, then scene loading and activation
// Headless, the frame time is fixed and nothing waits for the wall clock, so the same inputs give the
// same run.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

class TimerService;
struct Invocation;

// A part of the platform that hooks into the frame (physics, drawing, sound).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // First in the frame, before timers and every other hook: what input sources queued takes effect.
    virtual void ReadInput() {}
    virtual void BeginFrame() {}
    virtual void FixedStep(float dt) {}
    virtual void LateFrame() {}
    virtual void Render() {}
    // A scene is about to lose its objects.
    virtual void SceneUnloading(Scene& scene) {}
};

struct EngineOptions {
    bool headless = true;
    double frameTime = 1.0 / 60.0;  // headless frame length
    std::uint32_t seed = 0;
    int screenWidth = 1280;
    int screenHeight = 720;
};

struct ClockState {
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    double time = 0, deltaTime = 0;
    double unscaledTime = 0, unscaledDeltaTime = 0;
    double fixedTime = 0, fixedDeltaTime = 0.02;
    double timeScale = 1, maximumDeltaTime = 1.0 / 3.0;
    double realtime = 0;
    double levelLoadTime = 0;
    double accumulator = 0;
    bool inFixedStep = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    const EngineOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }

    // Runs one frame of the given real length (headless: options().frameTime when omitted).
    void Frame(double realDelta);
    void Frame() { Frame(options_.frameTime); }
    void RunFrames(int n);
    // Runs frames until the game clock has advanced by the given seconds.
    void RunSeconds(double seconds);
    // Runs frames until pred holds or maxSeconds of unscaled time pass; returns whether it held.
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds);

    // OnApplicationQuit on every component; the runner stops after the frame.
    void Quit();
    bool quitRequested() const { return quit_; }

    void AddSystem(EngineSystem* s);
    void RemoveSystem(EngineSystem* s);
    // Systems the engine owns: a platform part that creates itself on first use hands itself over here,
    // so it is added to the frame and destroyed with this engine (after its objects). FindSystem<T>
    // returns the owned system of that type, or null.
    EngineSystem* AdoptSystem(std::unique_ptr<EngineSystem> s);
    template <class T>
    T* FindSystem() const {
        for (auto& s : owned_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // The owned system of type T, created (default-constructed) on first use.
    template <class T>
    T& System() {
        if (T* t = FindSystem<T>()) return *t;
        return static_cast<T&>(*AdoptSystem(std::make_unique<T>()));
    }

    Scene* activeScene() const { return active_; }
    Scene* dontDestroyScene() const { return ddol_; }
    std::vector<Scene*> LoadedScenes() const;

    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : LoadedScenes())
            for (GameObject* root : s->GetRootGameObjects())
                for (T* c : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Scene* s : LoadedScenes())
            for (GameObject* root : s->GetRootGameObjects())
                if (T* c = root->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    // An object by path from any loaded scene's roots ("UI Root/Panel/Label"), inactive ones included.
    GameObject* FindByPath(std::string_view path) const;

    void Destroy(Object* object, float delay = 0);
    void DestroyImmediate(Object* object);

    ClockState clock;
    TimerService& timers() { return *timers_; }

    // Diagnostics.
    std::size_t LiveObjectCount() const;
    std::size_t RunningRoutineCount() const;
    std::size_t PendingInvokeCount() const;

    // --- used by the object model ---
    void ComponentAttached(Component* c);
    void UpdateActiveState(GameObject* root);
    void ComponentEnabledChanged(Component* c);
    Scene* CreationScene() const;
    void ObjectCreated(GameObject* g);
    void BeginConstruction();
    void EndConstruction();
    void MoveToScene(GameObject* root, Scene* scene);
    void AddInvoke(Component* owner, std::string name, double delay, double rate, std::function<void()> fn);
    Coroutine StartRoutine(Component* owner, Routine routine, std::string name);
    void StopRoutines(Component* owner, const RoutineTask* only, std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, bool allowActivation);
    // Runs one component callback; an exception ends that callback only and is logged.
    template <class F>
    void SafeCall(Component* c, const char* callback, F&& fn) {
        try {
            fn();
        } catch (const std::exception& ex) {
            LogCallbackException(c, callback, ex.what());
        } catch (...) {
            LogCallbackException(c, callback, "unknown exception");
        }
    }
    static void LogCallbackException(Component* c, const char* callback, const char* what);

private:
    struct PendingLoad;
    struct InvokeOrder;
    enum Phase { kFixed = 0, kUpdate = 1, kLate = 2 };

    void FlushStarts();
    void RunPhase(Phase phase);
    void RunInvokes();
    void ResumeRoutines(WaitKind kind);
    void Resume(const std::shared_ptr<RoutineTask>& task);
    void ProcessDestroys();
    void ProcessSceneLoads();
    void GoLive(GameObject* root);
    void Awaken(GameObject* g);
    void Deactivate(GameObject* g);
    void AddToPhases(Component* c);
    void RemoveFromPhases(Component* c);
    void CompactPhases();
    void DestroyNow(Object* o);
    void DestroyObjectTree(GameObject* g);
    void UnloadScene(Scene* s);
    void DestroyAll();

    EngineOptions options_;
    std::unique_ptr<TimerService> timers_;
    std::vector<EngineSystem*> systems_;
    std::vector<std::unique_ptr<EngineSystem>> owned_;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* ddol_ = nullptr;
    std::vector<Scene*> buildTargets_;
    int constructing_ = 0;
    std::vector<Ref<GameObject>> constructed_;
    int nextSceneHandle_ = 1;

    std::vector<Component*> phases_[3];
    bool phasesDirty_ = false;
    std::vector<Ref<Component>> pendingStart_;

    std::vector<std::shared_ptr<Invocation>> invokeHeap_;
    std::uint64_t invokeSeq_ = 0;

    std::vector<std::shared_ptr<RoutineTask>> routines_;
    std::uint64_t routineSeq_ = 0;

    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::pair<double, Ref<Object>>> delayedDestroys_;
    std::vector<std::unique_ptr<PendingLoad>> loads_;

    bool quit_ = false;
    std::chrono::steady_clock::time_point start_;
};

// Shorthands for the current engine.
inline void Destroy(Object* object, float delay = 0) { Engine::Current().Destroy(object, delay); }
inline void DestroyImmediate(Object* object) { Engine::Current().DestroyImmediate(object); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine

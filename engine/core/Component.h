#pragma once
// The component lifecycle. The engine calls, for every component on an object that is active in the
// hierarchy and live in a loaded scene:
//   Awake        once, the first time its object is active (also when the component itself is disabled)
//   OnEnable     each time it becomes enabled and active; right after Awake when enabled
//   Start        once, before its first FixedUpdate, Update or LateUpdate
//   FixedUpdate  every fixed step (0.02 s of game time); a frame runs its fixed steps before Update
//   Update       every frame
//   LateUpdate   every frame, after every Update, timed call and routine of the frame
//   OnDisable    when it stops being enabled and active, and before OnDestroy
//   OnDestroy    at the end of the frame in which it (or its object) was destroyed, if it had woken
// Components in an object tree are woken parent first, then children in order; on one object in the
// order they were added. A component that does not override FixedUpdate, Update or LateUpdate costs
// nothing in that phase: the first call finds the empty default and takes it off the phase's list.
// An exception escaping a callback ends that callback only; it is logged with component and callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Engine;
struct Invocation;

class Component : public Object {
public:
    Component();
    ~Component() override;

    // --- lifecycle (see the top of this file) ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    // --- physics messages, raised after the fixed step that found them ---
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and woken.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // --- timed calls, by name, on game time (they stop only when the component is destroyed) ---
    void Invoke(std::string name, float delay, std::function<void()> fn);
    template <class C>
    void Invoke(std::string name, float delay, void (C::*method)()) {
        Invoke(std::move(name), delay, [c = static_cast<C*>(this), method] { (c->*method)(); });
    }
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
    template <class C>
    void InvokeRepeating(std::string name, float delay, float rate, void (C::*method)()) {
        InvokeRepeating(std::move(name), delay, rate, [c = static_cast<C*>(this), method] { (c->*method)(); });
    }
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;

    // --- routines: run until their first wait now, then resumed by the engine. They stop when the
    // component is destroyed or its object is deactivated, not when the component is disabled. ---
    Coroutine StartCoroutine(Routine routine, std::string name = {});
    void StopCoroutine(const Coroutine& routine);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

    // --- subscriptions that end themselves after OnDisable (and so on destruction) ---
    template <class Sig, class F>
    void Listen(Event<Sig>& event, F&& handler) {
        listening_.emplace_back(event.Subscribe(std::forward<F>(handler)));
    }
    void StopListening() { listening_.clear(); }

    // Name of the concrete type, for logs.
    std::string TypeName() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class Transform;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool running_ = false;  // OnEnable called and OnDisable not yet
    bool destroyQueued_ = false;
    bool destroyedCalled_ = false;
    std::uint8_t unusedPhases_ = 0;
    int phaseSlot_[3] = {-1, -1, -1};
    std::vector<std::shared_ptr<Invocation>> invokes_;
    std::vector<ScopedConnection> listening_;
};

}  // namespace engine

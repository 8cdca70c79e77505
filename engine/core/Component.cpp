/*
 * Gives components their default callbacks and passes timed calls and routines to the current
 * engine, with the component as their owner. Pending timed calls are shared records in invokes_;
 * cancelling sets a flag that every other holder of the record can see. Scheduling needs a current
 * engine, while SetEnabled also works without one.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Invocation.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr std::uint8_t kFixedBit = 1, kUpdateBit = 2, kLateBit = 4;
}

Component::Component() = default;

Component::~Component() {
    // Records may be held elsewhere and outlive this component, while their functions may capture
    // a pointer to it.
    for (auto& inv : invokes_) inv->cancelled = true;
}

// Reaching a default body marks the phase as unused. An override must therefore not call the base
// version, or its own phase gets marked too.
void Component::FixedUpdate() { unusedPhases_ |= kFixedBit; }
void Component::Update() { unusedPhases_ |= kUpdateBit; }
void Component::LateUpdate() { unusedPhases_ |= kLateBit; }

// gameObject_ starts out null, so this and the accessors below cannot be used in a constructor.
Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (auto* e = Engine::TryCurrent()) e->ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && running_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
    // The -1 fills the rate that InvokeRepeating supplies, marking a call that does not repeat.
    Engine::Current().AddInvoke(this, std::move(name), delay, -1, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
    Engine::Current().AddInvoke(this, std::move(name), delay, rate, std::move(fn));
}

void Component::CancelInvoke() {
    for (auto& inv : invokes_) inv->cancelled = true;
    invokes_.clear();
}

void Component::CancelInvoke(std::string_view name) {
    // Names need not be unique; every record with this name is flagged, then dropped.
    std::erase_if(invokes_, [&](const std::shared_ptr<Invocation>& inv) {
        if (inv->name != name) return false;
        inv->cancelled = true;
        return true;
    });
}

bool Component::IsInvoking() const { return !invokes_.empty(); }

bool Component::IsInvoking(std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](auto& inv) { return inv->name == name; });
}

Coroutine Component::StartCoroutine(Routine routine, std::string name) {
    return Engine::Current().StartRoutine(this, std::move(routine), std::move(name));
}

void Component::StopCoroutine(const Coroutine& routine) {
    // A handle whose task is gone locks to null, and nothing is stopped.
    if (auto t = routine.Task().lock()) Engine::Current().StopRoutines(this, t.get(), {});
}

// Selects by name, with no task given. An empty name passes the same arguments as
// StopAllCoroutines.
void Component::StopCoroutine(std::string_view name) { Engine::Current().StopRoutines(this, nullptr, name); }

void Component::StopAllCoroutines() { Engine::Current().StopRoutines(this, nullptr, {}); }

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // The demangled text is allocated with malloc, so it is copied before being freed; if
    // demangling fails, the raw name is used.
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (out.rfind("engine::", 0) == 0) out.erase(0, 8);
    return out;
}

}  // namespace engine

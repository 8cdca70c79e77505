#pragma once
// Base of everything the scene owns (objects and components), and the weak reference to it.
// An Object is owned by exactly one owner (its scene or its object); everyone else holds a Ref,
// which reads as null once the object has been destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

// Shared by an object and every Ref to it; cleared when the object dies.
struct LifeToken {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::int64_t GetInstanceID() const { return id_; }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }

private:
    std::int64_t id_;
    std::shared_ptr<LifeToken> token_;
};

// Weak reference to an Object (or a derived type). Null after the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : token_(p ? p->Token() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : token_(o.RawToken()) {}

    T* get() const { return token_ && token_->object ? static_cast<T*>(token_->object) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    void reset() { token_.reset(); }

    const std::shared_ptr<LifeToken>& RawToken() const { return token_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    std::shared_ptr<LifeToken> token_;
};

}  // namespace engine

#pragma once
// Typed multicast events. Handlers run in subscription order. A handler may subscribe or unsubscribe
// anything during a raise: handlers added during a raise first run on the next raise, handlers removed
// during a raise are not called any more, even later in the same raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct EventCoreBase {
    virtual ~EventCoreBase() = default;
    virtual void Remove(std::uint64_t id) = 0;
};
}  // namespace detail

// A handle on one subscription. Copyable; Disconnect is idempotent and safe after the event is gone.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCoreBase> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
    void Disconnect() {
        if (auto c = core_.lock()) c->Remove(id_);
        core_.reset();
    }
    bool Connected() const { return !core_.expired(); }

private:
    std::weak_ptr<detail::EventCoreBase> core_;
    std::uint64_t id_ = 0;
};

// Ends its subscription when it goes out of scope.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.Disconnect();
            c_ = std::exchange(o.c_, {});
        }
        return *this;
    }
    ~ScopedConnection() { c_.Disconnect(); }
    void Disconnect() { c_.Disconnect(); }

private:
    Connection c_;
};

template <class Signature>
class Event;

template <class... Args>
class Event<void(Args...)> {
public:
    using Handler = std::function<void(Args...)>;

    Event() : core_(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Connection Subscribe(Handler h) {
        auto slot = std::make_shared<Slot>(Slot{std::move(h), ++core_->nextId, true});
        core_->slots.push_back(slot);
        return Connection(core_, slot->id);
    }

    void Raise(Args... args) const {
        if (core_->slots.empty()) return;
        auto snapshot = core_->slots;  // handlers may change the list while we walk it
        for (auto& s : snapshot)
            if (s->alive) s->fn(args...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

    // True when somebody listens (the "event != null" check).
    explicit operator bool() const { return !core_->slots.empty(); }
    std::size_t SubscriberCount() const { return core_->slots.size(); }
    void Clear() {
        for (auto& s : core_->slots) s->alive = false;
        core_->slots.clear();
    }

private:
    struct Slot {
        Handler fn;
        std::uint64_t id;
        bool alive;
    };
    struct Core : detail::EventCoreBase {
        std::vector<std::shared_ptr<Slot>> slots;
        std::uint64_t nextId = 0;
        void Remove(std::uint64_t id) override {
            for (auto it = slots.begin(); it != slots.end(); ++it)
                if ((*it)->id == id) {
                    (*it)->alive = false;
                    slots.erase(it);
                    return;
                }
        }
    };
    std::shared_ptr<Core> core_;
};

}  // namespace engine

#pragma once
// The renderer's registry of what it draws. A drawable component is on the list of its type while it is
// enabled and active: it joins in OnEnable and leaves in OnDisable (which the engine also calls before
// destroying it, and when its scene goes). The backend reads the lists each frame instead of walking
// every object and testing each component's type, so a new kind of drawable is a component with a list
// of its own and a backend pass that reads it.
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace engine {

template <class T>
class DrawList {
public:
    // Those on the list, in the order they joined.
    static const std::vector<T*>& members() { return Get().Compacted(); }
    static void Join(T* member) { Get().Add(member); }
    static void Leave(T* member) { Get().Remove(member); }

private:
    static DrawList& Get() {
        static DrawList list;
        return list;
    }
    void Add(T* m) {
        if (!slots_.emplace(m, items_.size()).second) return;
        items_.push_back(m);
    }
    // Leaves a hole, closed on the next read: a scene going away takes its thousands one by one.
    void Remove(T* m) {
        auto it = slots_.find(m);
        if (it == slots_.end()) return;
        items_[it->second] = nullptr;
        slots_.erase(it);
        holes_ = true;
    }
    const std::vector<T*>& Compacted() {
        if (!holes_) return items_;
        std::size_t w = 0;
        for (T* m : items_)
            if (m) {
                slots_[m] = w;
                items_[w++] = m;
            }
        items_.resize(w);
        holes_ = false;
        return items_;
    }

    std::vector<T*> items_;
    std::unordered_map<T*, std::size_t> slots_;
    bool holes_ = false;
};

}  // namespace engine

#pragma once
// One pending timed call (Invoke / InvokeRepeating).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Component;

struct Invocation {
    Ref<Component> owner;
    std::string name;
    double due = 0;
    double rate = -1;  // < 0: once
    std::uint64_t seq = 0;
    std::function<void()> fn;
    bool cancelled = false;
};

}  // namespace engine

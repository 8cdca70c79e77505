/*
 * Gives each object a unique id and a shared token whose pointer the destructor clears.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::int64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++), token_(std::make_shared<LifeToken>()) { token_->object = this; }

Object::~Object() { token_->object = nullptr; }

}  // namespace engine

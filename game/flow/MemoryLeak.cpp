/*
 * The low-memory handler captures nothing and stays subscribed through lowMemory_ until OnDestroy
 * disconnects it.
 */
#include "game/flow/MemoryLeak.h"

#include "engine/core/Application.h"
#include "engine/core/Templates.h"

void MemoryLeak::Start() {
    lowMemory_ = engine::Application::lowMemory().Subscribe([] { engine::Resources::UnloadUnusedAssets(); });
    engine::Resources::UnloadUnusedAssets();
}

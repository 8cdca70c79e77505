#pragma once
// Releases unreferenced assets once at start and again whenever the device runs low on memory.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class MemoryLeak : public engine::Component {
  public:
    void Start() override;
    void OnDestroy() override { lowMemory_.Disconnect(); }

  private:
    engine::ScopedConnection lowMemory_;
};

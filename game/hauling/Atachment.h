#pragma once
// The plain trailer coupling on a car: the announcement of its coupling state. Detecting and
// coupling trailers comes with the trailer attachment.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

class Atachment : public engine::Component {
  public:
    static inline engine::Event<void(bool attached)> trailerActtachDetach;
    static inline engine::Ref<Atachment> Instance;

    void Awake() override { Instance = this; }
};

#pragma once
// The station-variant trailer hitch on a car. Coupling, the release watchdog and the detach button come
// with the trailer attachment; the player car reads whether a trailer is coupled and which.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "game/hauling/TrailerV2.h"

class AttachmentV2 : public engine::Component {
  public:
    engine::Ref<engine::BoxCollider> boxCollider;
    // A trailer is coupled.
    bool TrailerStatus = false;
    // Release requested by the watchdog thread.
    bool Detach = false;
    engine::Ref<TrailerV2> CurrentTrailer;
};

#pragma once
// The telemetry client: one instance for the whole run, made in the first scene. It starts once the
// start-up hands it the player's location code. The sending side (init, session, live and report
// messages to the game web service) comes with the web service client; until then it keeps the code.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class VardoServices : public engine::Component {
  public:
    std::string LocationCode = "ERR";
    std::string GUID;
    // The single instance.
    static inline engine::Ref<VardoServices> Srv;

    // A second instance (the first scene entered again) removes its object; the first survives scene
    // changes.
    void Awake() override;
    // Takes the location code the start-up resolved.
    void ExternalStart(const std::string& code);
};

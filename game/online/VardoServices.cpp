#include "game/online/VardoServices.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

void VardoServices::Awake() {
    if (Srv && Srv.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Srv = this;
    engine::DontDestroyOnLoad(gameObject());
}

void VardoServices::ExternalStart(const std::string& code) {
    LocationCode = code;
}

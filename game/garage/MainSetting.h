#pragma once
// The garage's settings page. Its widgets and their rules come with the settings page; the change
// event is what the frame counter and the sound settings follow.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/data/Data.h"

class MainSetting : public engine::Component {
  public:
    // Raised with the record just stored when the player leaves the page.
    static inline engine::Event<void(const Data::GameSetting&)> OnChangeMainSetting;
};

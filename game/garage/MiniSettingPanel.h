#pragma once
// The in-map settings panel: the stored settings record as the driving controls take it, and the
// change announcement. Its widgets and its showing and hiding come with the in-map settings.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/data/Data.h"

namespace engine {
class GameObject;
}

class MiniSettingPanel : public engine::Component {
  public:
    static inline engine::Ref<MiniSettingPanel> Instance;
    static inline engine::Event<void(const Data::GameSetting&)> Panel_OnChangeMiniSetting;

    Data::GameSetting controlSetting;
    engine::Ref<engine::GameObject> minisettingPanel;
    bool ArcadeMode = false;

    void Awake() override { Instance = this; }

    // Stores the record, reads it back and announces the stored one.
    void SetMiniSetting(const Data::GameSetting& record);
    // The stored record.
    Data::GameSetting GetMiniSetting();
};

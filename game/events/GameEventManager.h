#pragma once
// The map's game events and the calls that raise them. Everything that reacts to a pause, a game over
// or a restart subscribes here; the event clock, the offered events and the damage booking belong to
// the event modes and are added with them.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

class GameEventManager : public engine::Component {
  public:
    using GameEvents_Event = engine::Event<void()>;

    static inline engine::Ref<GameEventManager> Instance;
    static inline GameEvents_Event onGameOver;
    static inline GameEvents_Event onExit;
    static inline GameEvents_Event onPause;
    static inline GameEvents_Event onContinue;
    static inline GameEvents_Event onSetting;
    static inline GameEvents_Event onRestart;
    static inline GameEvents_Event onNextLevel;

    // An event has been started and not yet ended.
    bool eventisActive = false;

    void Awake() override { Instance = this; }

    void On_GameOver();
    void On_Exit();
    void On_Pause() { onPause.Raise(); }
    void On_Continue() { onContinue.Raise(); }
    void On_Setting() { onSetting.Raise(); }
    void On_Restart() { onRestart.Raise(); }
    void On_NextLevel();
};

#pragma once
// A message overlay: a text over the scene, for a while or until closed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

class NetworkLoading : public engine::Component {
  public:
    engine::Ref<engine::GameObject> body;
    engine::Ref<engine::UILabel> msgLB;
    static inline engine::Ref<NetworkLoading> Instance;

    void Awake() override { Instance = this; }
    void Open(const std::string& msg);
    void ShowDelay(const std::string& msg, float time);
    void CloseBody();
};

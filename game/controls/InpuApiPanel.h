#pragma once
// Hides the on-screen driving controls (its first child) while a popup, a pause, the settings or a
// result is shown, and brings them back on continue.
#include "engine/core/Component.h"

class InpuApiPanel : public engine::Component {
  public:
    void OnEnable() override;

  private:
    void ShowControls(bool shown);
};

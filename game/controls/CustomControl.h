#pragma once
// The player's own layout of the driving controls. The setup screen shows the controls of the current
// settings as draggable items; saving stores each item's local position under its key, and every
// driving control with the same key reads it back:
//   key        int    1: a custom position is stored; 0 or absent: the layout's own place
//   key + "x"  float  local x          key + "y"  float  local y
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"
#include "engine/ui/UIEvents.h"
#include "game/data/Data.h"

namespace engine {
class GameObject;
class UIAnchor;
class UIWidget;
struct Template;
}  // namespace engine

// The stored position under a key, or nothing when the key holds no custom position.
struct StoredControlPosition {
    static bool Has(const std::string& key);
    static engine::Vector3 Read(const std::string& key);
    static void Write(const std::string& key, const engine::Vector3& localPosition);
    static void Clear(const std::string& key);
};

// A draggable item of the setup screen. A drag (or a stored position) takes it out of its anchor's
// hands; a reset gives it back.
class CustomControlDragItem : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UIAnchor> AnchorItem;
    bool enDefPos = false;
    engine::Vector3 DefPos;
    std::string Key;

    void SavePositions();
    void ResetDefault();
    void SetCustomPos();

    void OnDragStart() override;
};

// The setup screen: shows the items of the current control type, saves or resets them.
class CustomControlManager : public engine::Component {
  public:
    engine::Ref<engine::GameObject> steeringWheel;
    engine::Ref<engine::GameObject> arrowGroup;
    engine::Ref<engine::GameObject> GPedal;
    engine::Ref<engine::GameObject> BPedal;
    engine::Ref<engine::GameObject> SlideGaz;
    engine::Ref<engine::GameObject> HandBrakePdl;
    Data::GameSetting gameSetting;
    std::vector<engine::Ref<CustomControlDragItem>> itemList;

    void Start() override;
    void SaveControl();
    void SetDefaults();
    void Exit();
};

// On a driving control: places it where the player put it.
class ReadCustomControl : public engine::Component {
  public:
    std::string Key;

    void Start() override { ExternalStart(); }
    // Re-reads the key; a stored position is applied 0.3 s later.
    void ExternalStart();
    void SetCustomPos();
};

// Opens and closes the setup screen over the main UI.
class ControlSetupInterface : public engine::Component {
  public:
    static inline engine::Ref<ControlSetupInterface> Instance;

    engine::Ref<engine::GameObject> MainGUICamera;
    const engine::Template* ControlSetupGUI = nullptr;
    engine::Ref<engine::GameObject> tempGUI;

    void Awake() override { Instance = this; }
    void OpenSetup();
    void CloseSetup();
};

// The settings page's button that opens the setup screen.
class OpenControlSetupButton : public engine::Component, public engine::UIEventHandler {
  public:
    engine::Ref<engine::UIWidget> coloredWidget;

    // Tints the widget red, and back to the colour it had when the screen opens.
    void OnClick() override;

  private:
    void Open();
    std::optional<engine::Color> before_;
};

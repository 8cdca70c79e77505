#pragma once
// The map selection page: a top list of maps and categories and a sub-list of small maps. A map button
// reports the choice and, after its flash, opens the map through the loader scene.
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"

namespace engine {
class UIWidget;
class UIGrid;
}  // namespace engine

class MapSelectV2 : public engine::Component {
  public:
    engine::Ref<engine::GameObject> MainGrid;
    engine::Ref<engine::GameObject> MiniMapsGrid;
    // 0: the top list is shown, 1: the small maps.
    int SubIndex = 0;

    void OnEnable() override;
    void Click_MiniMaps();
    // True when the page may close; on the sub-list it steps back to the top list instead.
    bool Back();
    void Click_ArcadeMode() {}
};

class MapItem : public engine::Component, public engine::UIEventHandler {
  public:
    static constexpr float kPressDelay = 0.25f;

    engine::Ref<engine::UIWidget> Widget;
    engine::Color32 ClickColor{255, 200, 80, 255};
    std::string SceneName;
    engine::Ref<engine::GameObject> PanelBody;
    engine::Color32 NormColor{255, 255, 255, 255};

    void Awake() override;
    void OnClick() override;
    void InvokePress();
};

class MapCategory : public engine::Component, public engine::UIEventHandler {
  public:
    static constexpr float kPressDelay = 0.25f;

    engine::Ref<engine::UIWidget> Widget;
    engine::Color ClickColor{1, 0.78f, 0.3f, 1};
    engine::Color NormColor = engine::Color::white();
    engine::UICallbackList onClick;

    void Start() override;
    void OnClick() override;
    void InvokePress();
};

// A map card's markers for this player and another one, laid out by the card's grid.
class MapData : public engine::Component {
  public:
    std::string mapName;
    int mapIndex = 0;
    engine::Ref<engine::GameObject> myP, yourP;
    engine::Ref<engine::UIGrid> PGrid;

    void OnEnable() override;
    void Set_MyP(bool on);
    void Set_YourP(bool on);

  private:
    void Switch(engine::GameObject* marker, bool on);
};

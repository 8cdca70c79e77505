#pragma once
// The garage's page controller: one page open at a time over the 3D garage. A menu button opens a
// page (hiding the home page's groups), its back button or the device's back key closes it with the
// save sound and the short loading overlay, and the home groups come back half a second later. On
// the home page the back key asks whether to leave the game.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/data/Vardo.h"

class MainGUI : public engine::Component {
  public:
    static inline engine::Ref<MainGUI> Instance;
    static constexpr float kGroupsBackDelay = 0.5f;
    static constexpr float kFirstShowDelay = 2;

    // The rig moved between the two camera points (their local positions).
    engine::Ref<engine::GameObject> garageCam;
    engine::Ref<engine::GameObject> CarSelectCamPoint;
    engine::Ref<engine::GameObject> NormCamPoint;
    // The home page's groups.
    engine::Ref<engine::GameObject> BottomBar, RightBar, PowerGraph, TopRight, CenterCarSelectV3;
    // The page roots.
    engine::Ref<engine::GameObject> CarPaintPanel, DecalPanel, TuningPanel, LightPanel, WheelsPanel, CarSelectPanel,
        SettingPanel, MapSelectPanel, CarUpgradePanel, CarPartsPanel;
    engine::Ref<engine::GameObject> ExitPopup;
    engine::Ref<engine::GameObject> MoneyBar;
    engine::Ref<engine::GameObject> MainCamera, DecalCamera;
    Vardo::MainGuiPageIndex PageIndex = Vardo::MainGuiPageIndex::MAINGUI;

    void Awake() override;
    void OnEnable() override { PageIndex = Vardo::MainGuiPageIndex::MAINGUI; }
    void Start() override;
    void Update() override;

    void Click_CarPaint();
    void Click_Decals();
    void Click_Tuning();
    void Click_Lights();
    void Click_Wheels();
    void Click_CarSelect();
    void Click_Setting();
    void Click_Play();
    void Click_CarUpgrade();
    void Click_CarParts();
    // The loaded car's lamps back to their defaults (stored when the page closes).
    void Click_Lights_New();

    void Close_CarPaint();
    void Close_Decals();
    void Close_Tuning();
    void Close_Lights();
    void Close_Wheels();
    void Close_CarSelect();
    // Closes the car selection keeping the car just chosen.
    void Close_CarSelect_OnSelection();
    void Close_Setting();
    void Close_Play();
    void Close_CarUpgrade();
    void Close_CarParts();

    void Click_OnlinePlay();
    void Open_AllGroup();
    void InvokeOpenAllGroup();
    void Close_AllGroup();

    // The back key's page action.
    void Back();

  private:
    void Open(Vardo::MainGuiPageIndex page, engine::GameObject* root);
    void Close(engine::GameObject* root);
    void MoveCamera(engine::GameObject* point);
    void CloseCarSelect(bool keepChoice);
};

// The leave-the-game question of the home page.
class ExitPopup : public engine::Component {
  public:
    void ClickExit();
    void ClickCancel();
};

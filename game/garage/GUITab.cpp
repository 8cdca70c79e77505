#include "game/garage/GUITab.h"

#include "engine/ui/Widgets.h"
#include "game/data/Sfx.h"

using namespace engine;

void GUITab::OnEnable() {
    Listen(OnClickTab, [this](int group, int button) {
        if (group == GroupID) CancelInvoke("OnClick");
        Show(group, button);
    });
}

void GUITab::Start() {
    // The player's own pick in the meantime stands: a click in the group cancels this one.
    if (IsDefault) Invoke("OnClick", kDefaultDelay, &GUITab::OnClick);
}

void GUITab::OnClick() { OnClickTab.Raise(GroupID, ButtonID); }

void GUITab::Show(int group, int button) {
    if (group != GroupID) return;
    const bool active = button == ButtonID;
    if (active && Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::BUTTON2);
    if (TabPanel) TabPanel->SetActive(active);
    if (ColorWidget) ColorWidget->color = Color(active ? ActiveColor : PassiveColor);
}

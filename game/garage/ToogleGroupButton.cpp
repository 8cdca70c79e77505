/*
 * Keeps radio buttons in step through one event shared by all groups, plus a list of the enabled
 * buttons for silent marking. Both are joined on enable and left on disable.
 */
#include "game/garage/ToogleGroupButton.h"

#include <vector>

#include "engine/ui/Widgets.h"

using namespace engine;

namespace {
// Buttons enabled now, for marking a group without raising its events.
std::vector<ToogleGroupButton*>& Enabled() {
    static std::vector<ToogleGroupButton*> list;
    return list;
}
}  // namespace

void ToogleGroupButton::Awake() {
    if (!widget) widget = GetComponent<UIWidget>();
    if (widget) normColor = widget->color;
}

void ToogleGroupButton::OnEnable() {
    listen_ = ClickTogle.Subscribe([this](int g, int b) { Tint(g, b); });
    Enabled().push_back(this);
}

void ToogleGroupButton::OnDisable() {
    listen_.Disconnect();
    // The list holds raw pointers, so a button must leave it when disabled.
    std::erase(Enabled(), this);
}

void ToogleGroupButton::Start() {
    if (defaultButton) OnClick();
}

void ToogleGroupButton::OnClick() {
    ClickTogle.Raise(groupID, buttonID);
    ClickDecal.Raise(DecalButtonType);
}

void ToogleGroupButton::MarkSelected() {
    for (ToogleGroupButton* b : Enabled()) b->Tint(groupID, buttonID);
}

void ToogleGroupButton::Tint(int group, int button) {
    // Buttons of other groups receive the same event and must keep their colour.
    if (group != groupID || !widget) return;
    widget->color = button == buttonID ? Color(activeColor) : Color(normColor);
}

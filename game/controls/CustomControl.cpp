/*
 * Keeps a custom place for each driving control in GamePrefs and applies it to two kinds of
 * object: the draggable items of the setup screen and the real controls. Opening the setup hides
 * the main GUI camera and instantiates the screen; saving writes all items and closes it. Closing
 * destroys the screen, brings the camera back and makes the driving controls read their keys
 * again, which is how a new layout reaches them.
 */
#include "game/controls/CustomControl.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/data/GamePrefs.h"

using namespace engine;

bool StoredControlPosition::Has(const std::string& key) {
    return GamePrefs::GetInt(key, 0) != 0;
}

Vector3 StoredControlPosition::Read(const std::string& key) {
    return {GamePrefs::GetFloat(key + "x", 0), GamePrefs::GetFloat(key + "y", 0), 0};
}

void StoredControlPosition::Write(const std::string& key, const Vector3& p) {
    GamePrefs::SetInt(key, 1);
    GamePrefs::SetFloat(key + "x", p.x);
    GamePrefs::SetFloat(key + "y", p.y);
}

// Only the flag is reset; the old x and y stay stored, so callers must ask Has before trusting
// Read.
void StoredControlPosition::Clear(const std::string& key) {
    GamePrefs::SetInt(key, 0);
}

namespace {
// Places a control at its stored local position; its anchor would put it back every frame.
void PlaceAt(Component* c, UIAnchor* anchor, const std::string& key) {
    if (anchor) anchor->SetEnabled(false);
    c->transform()->SetLocalPosition(StoredControlPosition::Read(key));
}

void SetShown(GameObject* g, bool shown) {
    if (g) g->SetActive(shown);
}
}  // namespace

// ---------------------------------------------------------------- setup items

void CustomControlDragItem::SavePositions() {
    // Runs for each item on saving, dragged or not, so an untouched item also gets a stored
    // position from then on.
    StoredControlPosition::Write(Key, transform()->localPosition());
}

// The stored key is cleared at once, not on saving: leaving the screen with Exit afterwards does
// not bring the old position back.
void CustomControlDragItem::ResetDefault() {
    StoredControlPosition::Clear(Key);
    if (AnchorItem) AnchorItem->SetEnabled(true);
    if (enDefPos) transform()->SetLocalPosition(DefPos);
}

void CustomControlDragItem::SetCustomPos() {
    PlaceAt(this, AnchorItem, Key);
}

void CustomControlDragItem::OnDragStart() {
    if (AnchorItem) AnchorItem->SetEnabled(false);
}

void CustomControlManager::Start() {
    gameSetting = DB::Read_Setting();
    // Everything that depends on the settings is hidden first, then the matching parts are shown.
    // Tilt steering (ACCELERATION) matches neither branch below, so neither the wheel nor the
    // arrows appear.
    SetShown(steeringWheel, false);
    SetShown(arrowGroup, false);
    SetShown(SlideGaz, false);
    SetShown(GPedal, false);
    if (gameSetting.EnSlideAccelerator)
        SetShown(SlideGaz, true);
    else
        SetShown(GPedal, true);
    if (gameSetting.ControlType == Vardo::ControlType::BUTTONS)
        SetShown(arrowGroup, true);
    else if (gameSetting.ControlType == Vardo::ControlType::STEERINGWHEEL)
        SetShown(steeringWheel, true);
    // Items without a stored position keep their anchor and are left alone; the others are moved
    // one second later.
    for (auto& ref : itemList)
        if (CustomControlDragItem* item = ref.get(); item && StoredControlPosition::Has(item->Key))
            item->Invoke("SetCustomPos", 1.0f, &CustomControlDragItem::SetCustomPos);
}

void CustomControlManager::SaveControl() {
    for (auto& ref : itemList)
        if (ref) ref->SavePositions();
    Exit();
}

void CustomControlManager::SetDefaults() {
    for (auto& ref : itemList)
        if (ref) ref->ResetDefault();
}

void CustomControlManager::Exit() {
    if (ControlSetupInterface::Instance) ControlSetupInterface::Instance->CloseSetup();
}

// ---------------------------------------------------------------- driving controls

void ReadCustomControl::ExternalStart() {
    if (StoredControlPosition::Has(Key)) Invoke("SetCustomPos", 0.3f, &ReadCustomControl::SetCustomPos);
}

void ReadCustomControl::SetCustomPos() {
    PlaceAt(this, GetComponent<UIAnchor>(), Key);
}

// ---------------------------------------------------------------- opening and closing

void ControlSetupInterface::OpenSetup() {
    // A second instance would overwrite tempGUI, and CloseSetup could then destroy only the newer
    // one.
    if (tempGUI) return;  // already open
    if (MainGUICamera) MainGUICamera->SetActive(false);
    if (ControlSetupGUI) tempGUI = Instantiate(*ControlSetupGUI);
}

void ControlSetupInterface::CloseSetup() {
    if (tempGUI) Destroy(tempGUI.get());
    // Emptied so that the guard in OpenSetup lets the screen open again.
    tempGUI = nullptr;
    if (MainGUICamera) MainGUICamera->SetActive(true);
    for (ReadCustomControl* c : FindObjectsOfType<ReadCustomControl>(true)) c->ExternalStart();
}

void OpenControlSetupButton::OnClick() {
    if (coloredWidget) {
        // A second click before the screen opens keeps the first colour.
        if (!before_) before_ = coloredWidget->color;
        coloredWidget->color = Color(1, 0, 0, 1);
    }
    Invoke("Open", 0.25f, &OpenControlSetupButton::Open);
}

void OpenControlSetupButton::Open() {
    // The button's own look (its colour over its sprite) comes back, not a blank white face.
    if (coloredWidget && before_) coloredWidget->color = *before_;
    // Forgets the saved colour so that the next click records the widget's colour afresh.
    before_.reset();
    if (ControlSetupInterface::Instance) ControlSetupInterface::Instance->OpenSetup();
}

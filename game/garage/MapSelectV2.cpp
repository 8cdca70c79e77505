/*
 * Runs a map menu of two lists, swapping which one is active, and the buttons in them. A press
 * tints the button at once, and a named Invoke puts the colour back after kPressDelay before it
 * acts: a map item opens its scene, a category runs its callbacks. The colour to put back is read
 * once at startup, before a press can change it.
 */
#include "game/garage/MapSelectV2.h"

#include "engine/ui/Widgets.h"
#include "game/flow/SceneLoader.h"
#include "game/online/VardoServices.h"

using namespace engine;

void MapSelectV2::OnEnable() {
    if (MainGrid) MainGrid->SetActive(true);
    if (MiniMapsGrid) MiniMapsGrid->SetActive(false);
}

void MapSelectV2::Click_MiniMaps() {
    SubIndex = 1;
    if (MainGrid) MainGrid->SetActive(false);
    if (MiniMapsGrid) MiniMapsGrid->SetActive(true);
}

bool MapSelectV2::Back() {
    // With SubIndex at 1 this call swaps the lists, sets 0 and returns false, so the next call
    // returns true.
    if (SubIndex == 0) return true;
    if (SubIndex == 1) {
        if (MainGrid) MainGrid->SetActive(true);
        if (MiniMapsGrid) MiniMapsGrid->SetActive(false);
        SubIndex = 0;
    }
    return false;
}

void MapItem::Awake() {
    if (!Widget) Widget = GetComponent<UIWidget>();
    if (Widget) NormColor = Color32(Widget->color);
}

void MapItem::OnClick() {
    // Reported before the scene change starts.
    if (VardoServices::Srv) VardoServices::Srv->SendReportData("LOMAP", SceneName);
    if (Widget) Widget->color = Color(ClickColor);
    Invoke("InvokePress", kPressDelay, &MapItem::InvokePress);
}

void MapItem::InvokePress() {
    if (Widget) Widget->color = Color(NormColor);
    if (SceneLoader::Instance) SceneLoader::Instance->OpenMap(SceneName);
}

void MapCategory::Start() {
    if (!Widget) Widget = GetComponent<UIWidget>();
    if (Widget) NormColor = Widget->color;
}

void MapCategory::OnClick() {
    if (Widget) Widget->color = ClickColor;
    Invoke("InvokePress", kPressDelay, &MapCategory::InvokePress);
}

void MapCategory::InvokePress() {
    if (Widget) Widget->color = NormColor;
    Execute(onClick, this, "MapCategory.onClick");
}

void MapData::OnEnable() {
    if (myP) myP->SetActive(false);
    if (yourP) yourP->SetActive(false);
}

void MapData::Switch(GameObject* marker, bool on) {
    if (!marker) return;
    // The grid is off while the marker changes and comes back on after it, so it is enabled with
    // the final set of markers.
    if (PGrid) PGrid->SetEnabled(false);
    marker->SetActive(on);
    if (PGrid) PGrid->SetEnabled(true);
}

void MapData::Set_MyP(bool on) { Switch(myP.get(), on); }
void MapData::Set_YourP(bool on) { Switch(yourP.get(), on); }

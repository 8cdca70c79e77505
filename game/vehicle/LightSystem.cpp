/*
 * Fits a car with its stored lamp shapes and colours and switches its brake glow. Start reads the
 * record under the car's key and Apply spreads it over the lamp items. The page buttons then
 * change the loaded car's LightSystem after a short delay, and such a change reaches the store
 * only through SaveSetting. BackLights runs apart from this: each frame it works out whether the
 * car is braking and switches its lamp objects when the answer changes.
 */
#include "game/vehicle/LightSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/controls/CustomInput.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/data/Sfx.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

namespace {

void Play(Vardo::Sfx s) {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(s);
}

}  // namespace

// Looked up anew on each call, so a button's delayed Act works on the car loaded at that moment.
LightSystem* LoadedCarLights() {
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    return car ? car->GetComponent<LightSystem>() : nullptr;
}

// --- LightItem ---

void LightItem::SetLightMesh(const MeshPtr& mesh) {
    // A null mesh is still remembered, but the lens and the glow keep the shape they had.
    lightMesh = mesh;
    if (!mesh) return;
    for (GameObject* g : {LightBody.get(), Glow.get()})
        if (auto* filter = g ? g->GetComponent<MeshFilter>() : nullptr) filter->SetSharedMesh(mesh);
}

void LightItem::SetColor(const Color32& c) {
    const Color tint(c);
    if (LightFlare) LightFlare->color = tint;
    if (Beam) {
        // A dim tint still throws a full beam; the tint gives its hue.
        const float top = std::max({tint.r, tint.g, tint.b});
        // Dividing by the strongest channel brings it to 1 and keeps the ratios: 89, 4, 0 becomes
        // about 1, 0.045, 0. Black has no hue and would divide by zero, so it gives a white beam.
        Beam->color = top > 0 ? Color(tint.r / top, tint.g / top, tint.b / top, 1) : Color::white();
    }
}

// --- LightSystem ---

std::string LightSystem::CarKey() const {
    auto* key = GetComponent<ItemKey>();
    return key ? key->Key : std::string();
}

void LightSystem::Start() {
    Apply(DB::Read_CarLightSetting(CarKey()));
}

void LightSystem::Apply(const Data::CarLightData& d) {
    // Both indices are set before the refresh, so one pass over the shapes fits both ends of the
    // car.
    frontLightIndex = d.frontIndex;
    backLightIndex = d.backIndex;
    RefreshShapes();
    SetFrontColor(d.FrontColor());
    SetBackColor(d.BackColor());
}

// An index without a matching entry changes nothing: those lamps keep the mesh they had.
void LightSystem::RefreshShapes() {
    for (const LightMesh& m : lightMeshes) {
        const bool front = m.LightType == Vardo::LightType::FrontLight && m.index == frontLightIndex;
        const bool back = m.LightType == Vardo::LightType::BackLight && m.index == backLightIndex;
        if (!front && !back) continue;
        // Later entries of the same shape win, as they come later.
        for (const Ref<LightItem>& item : lightItems)
            if (item && item->LightType == m.LightType) item->SetLightMesh(m.mesh);
    }
}

void LightSystem::SetFrontIndex(int newIndex) {
    frontLightIndex = newIndex;
    RefreshShapes();
}

void LightSystem::SetBackIndex(int newIndex) {
    backLightIndex = newIndex;
    RefreshShapes();
}

void LightSystem::SetFrontColor(const Color32& newColor) {
    // Kept even if the car has no such lamp, because SaveSetting stores this field and does not
    // ask the lamps.
    FrontColor = newColor;
    for (const Ref<LightItem>& item : lightItems)
        if (item && item->LightType == Vardo::LightType::FrontLight) item->SetColor(newColor);
}

void LightSystem::SetBackColor(const Color32& newColor) {
    BackColor = newColor;
    for (const Ref<LightItem>& item : lightItems)
        if (item && item->LightType == Vardo::LightType::BackLight) item->SetColor(newColor);
}

void LightSystem::SaveSetting() {
    Data::CarLightData d;
    d.frontIndex = frontLightIndex;
    d.backIndex = backLightIndex;
    d.SetFrontColor(FrontColor);
    d.SetBackColor(BackColor);
    DB::Save_CarLightSetting(CarKey(), d);
}

void LightSystem::SetDefaults() {
    Apply(DB::CarLightSetting_Defaults());
}

// --- BackLights ---

void BackLights::Start() {
    if (!vC) vC = GetComponent<CustomInput>();
    // Dark to begin with; the first frame decides.
    for (const Ref<GameObject>& g : lightList)
        if (g) g->SetActive(false);
    status = false;
}

bool BackLights::Braking() const {
    if (!vC) return false;
    if (vC->isGarage) return true;
    if (vC->ExternalHandBrake) return true;
    if (InputAPI* api = InputAPI::Instance.get()) {
        if (api->HandBrake()) return true;
        if (api->BPedal && api->BPedal->ValueOutput > kBrakeThreshold) return true;
    }
    // The keys and a controller brake through the car's own pedal input.
    if (auto* vc = GetComponent<VehicleController>()) {
        const float v = vc->input.vertical;
        // Input against the gear's direction counts as braking: in gear 2 an input of -0.5 gives
        // 0.5 and lights the lamps, in gear -1 it gives -0.5 and does not. Gear 0 counts as
        // forward.
        const float brake = vc->transmission.gear() >= 0 ? -v : v;
        if (brake > kBrakeThreshold || vc->input.handbrake > 0.5f) return true;
    }
    return false;
}

void BackLights::Update() {
    const bool lit = Braking();
    // The lamp objects are touched only on a change, so status must match their real state; Start
    // sets both to off for that reason.
    if (lit != status) Show(lit);
}

void BackLights::Show(bool on) {
    status = on;
    for (const Ref<GameObject>& g : lightList)
        if (g) g->SetActive(on);
}

// --- lights page buttons ---

void GUILightItem::Awake() {
    // Taken before a click can paint the button red, so Act has the right colour to restore.
    if (rect) startColor = rect->color;
}

void GUILightItem::OnClick() {
    Play(Vardo::Sfx::CHANGE_LIGHT);
    if (rect) rect->color = Color::red();
    Invoke("Act", kActDelay, &GUILightItem::Act);
}

void GUILightItem::Act() {
    if (rect) rect->color = startColor;
    LightSystem* lights = LoadedCarLights();
    if (!lights) return;
    if (lightType == Vardo::LightType::BackLight)
        lights->SetBackIndex(lightIndex);
    else
        lights->SetFrontIndex(lightIndex);
}

void GUIFlareColorButton::OnClick() {
    if (Rect_) Rect_->color = Color::red();
    Invoke("Act", kActDelay, &GUIFlareColorButton::Act);
}

void GUIFlareColorButton::Act() {
    // Back to plain white; unlike the shape buttons, no starting colour is remembered here.
    if (Rect_) Rect_->color = Color::white();
    LightSystem* lights = LoadedCarLights();
    if (!lights) return;
    if (LightType != Vardo::LightType::FrontLight)
        lights->SetBackColor(SetColor);
    else
        lights->SetFrontColor(SetColor);
}

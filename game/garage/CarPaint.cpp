/*
 * Keeps a car's body paint as a hue, saturation and value record with smoothness and metallic, and
 * lets a page edit it live. Each slider change raises OnChanceCarColor, which every enabled
 * MaterialList listens to and applies to its material. The database is written only in
 * Click_SaveExit, so until then the new paint exists just on the material and in the panel's
 * CarColor. Cancelling raises the record read when the page opened.
 */
#include "game/garage/CarPaint.h"

#include "engine/render/Renderer.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/MainGUI.h"

using namespace engine;

// ---------------------------------------------------------------- MaterialList

void MaterialList::Awake() {
    // A material assigned beforehand wins over the renderer's. OnEnable needs BodyMat to show the
    // stored paint, so it has to be set by then.
    if (!BodyMat && BODY)
        if (auto* r = BODY->GetComponent<Renderer>()) BodyMat = r->material();
}

void MaterialList::OnEnable() {
    Listen(CarPaintPanel::OnChanceCarColor, [this](const Data::CarColor& c) { RefreshBody(c); });
    if (BodyMat) RefreshBody(DB::Read_CarColor(CarKey, *BodyMat));
}

// Changes the material and stores nothing, so it can run on every slider move.
void MaterialList::RefreshBody(const Data::CarColor& color) {
    if (!BodyMat) return;
    BodyMat->SetFloat("_Metallic", color.MetallicValue);
    BodyMat->SetFloat("_Glossiness", color.SmoothnessValue);
    BodyMat->SetColor("_1DecalColor", color.color());
}

void MaterialList::ReloadBodyMaterial() {
    if (auto* r = BODY ? BODY->GetComponent<Renderer>() : nullptr)
        if (BodyMat) r->SetMaterial(BodyMat);
}

std::shared_ptr<Texture> MaterialList::GetDecalTexture() const {
    return BodyMat ? BodyMat->GetTexture(ShaderPropertyName) : nullptr;
}

// ---------------------------------------------------------------- CarPaintPanel

void CarPaintPanel::ShadeToSaturationValue(float shade, float& s, float& v) {
    if (shade < 0.5f) {
        s = 2 * shade;
        v = 1;
    } else {
        s = 1;
        v = 1 - 2 * (shade - 0.5f);
    }
}

float CarPaintPanel::GetSliderValue(float s, float v) {
    if (s == 1 && v == 1) return 0.5f;
    // Value is tested before saturation. A colour with both below 1 has no place on the slider and
    // loses its saturation: s 0.4 and v 0.8 give 0.6, which reads back as s 1 and v 0.8.
    if (v < 1) return 0.5f + (1 - v) * 0.5f;
    if (s < 1) return s * 0.5f;
    return 0.5f;
}

void CarPaintPanel::OnEnable() {
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    auto* list = car ? car->GetComponentInChildren<MaterialList>(true) : nullptr;
    if (!list || !list->BodyMat) return;
    bodyMat = list->BodyMat;
    auto* key = car->GetComponent<ItemKey>();
    CarKey = key ? key->Key : list->CarKey;
    // Two reads: editing the one never changes the other.
    CarColor = DB::Read_CarColor(CarKey, *bodyMat);
    OrginCarColor = DB::Read_CarColor(CarKey, *bodyMat);
    // While this is set OnChangeSliders returns at once, so placing one slider can't write the old
    // positions of the others into CarColor.
    placing_ = true;
    if (HSlider) HSlider->SetValue(CarColor.HValue);
    if (SSlider) SSlider->SetValue(GetSliderValue(CarColor.SValue, CarColor.VValue));
    if (SmoothnessSlider) SmoothnessSlider->SetValue(CarColor.SmoothnessValue);
    if (MetallicSlider) MetallicSlider->SetValue(CarColor.MetallicValue);
    placing_ = false;
    // The swatches show the colour the sliders now stand for; the record keeps what was stored.
    float s = 0, v = 0;
    ShadeToSaturationValue(SSlider ? SSlider->value() : 0.5f, s, v);
    const Color c = Color::HSVToRGB(HSlider ? HSlider->value() : 0, s, v);
    if (colorTest) colorTest->color = c;
    if (tintColor) tintColor->color = c;
}

void CarPaintPanel::OnChangeSliders() {
    if (placing_ || !HSlider || !SSlider) return;
    float s = 0, v = 0;
    ShadeToSaturationValue(SSlider->value(), s, v);
    const float h = HSlider->value();
    const Color c = Color::HSVToRGB(h, s, v);
    if (colorTest) colorTest->color = c;
    if (tintColor) tintColor->color = c;
    CarColor.HValue = h;
    CarColor.SValue = s;
    CarColor.VValue = v;
    // Without its slider, a value keeps what was stored.
    if (SmoothnessSlider) CarColor.SmoothnessValue = SmoothnessSlider->value();
    if (MetallicSlider) CarColor.MetallicValue = MetallicSlider->value();
    OnChanceCarColor.Raise(CarColor);
}

void CarPaintPanel::Click_Cancel() {
    // Nothing has been saved yet, so repainting the body is all there is to undo.
    OnChanceCarColor.Raise(OrginCarColor);
    if (MainGUI::Instance) MainGUI::Instance->Close_CarPaint();
}

void CarPaintPanel::Click_SaveExit() {
    DB::Save_CarColor(CarKey, CarColor);
    if (MainGUI::Instance) MainGUI::Instance->Close_CarPaint();
}

/*
 * Turns a pair of indices into meshes and shared materials on the car's tyre and rim objects.
 * Start and later setting changes both go through ReadSet, which checks the stored pair and hands
 * it to the two setters. The setters record the shown choice in the Default fields, and SaveData
 * and the mud methods work from those same fields.
 */
#include "game/vehicle/WheelSetSystem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "game/controls/CustomInput.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/garage/MainSetting.h"

using namespace engine;

namespace {
void Show(GameObject* g, const MeshPtr& mesh, const MaterialPtr& material) {
    if (!g) return;
    // Mesh and material are set independently, so an object lacking one of the two components
    // still gets the other.
    if (auto* filter = g->GetComponent<MeshFilter>()) filter->SetSharedMesh(mesh);
    if (auto* renderer = g->GetComponent<Renderer>()) renderer->SetSharedMaterial(material);
}
}  // namespace

std::string WheelSetSystem::CarKey() const {
    ItemKey* key = GetComponentInParent<ItemKey>();
    return key ? key->Key : std::string();
}

void WheelSetSystem::Start() {
    // Must come before ReadSet, because SetWheelIndex picks the soft or plain material by this
    // flag.
    SoftBody = DB::Read_Setting().softBody;
    ReadSet();
    auto* input = GetComponentInParent<CustomInput>();
    if (input && input->isGarage)
        settingChanged_ = MainSetting::OnChangeMainSetting.Subscribe(
            [this](const Data::GameSetting& s) { OnChangeSetting(s); });
    // A new car starts with clean tyres.
    for (const Vardo::MeshMatObj& choice : WheelList) {
        if (choice.material) choice.material->SetFloat("_MudIntensity", 0);
        if (choice.softMaterial) choice.softMaterial->SetFloat("_MudIntensity", 0);
    }
}

void WheelSetSystem::OnDestroy() {
    // The subscribed callback holds this object's pointer, so it must not outlive the object.
    settingChanged_.Disconnect();
}

void WheelSetSystem::OnChangeSetting(const Data::GameSetting& setting) {
    SoftBody = setting.softBody;
    // Showing the tyre again is what swaps its material; it also puts the stored choice back over
    // one not yet saved.
    ReadSet();
}

void WheelSetSystem::SetRimIndex(int rimIndex) {
    if (rimIndex < 0 || rimIndex >= int(RimList.size())) {
        Debug::LogWarning("WheelSetSystem: no rim " + std::to_string(rimIndex));
        return;
    }
    // From here on this field is the choice in use, which SaveData stores and ReadSet falls back
    // to.
    DefaultRimIndex = rimIndex;
    const Vardo::MeshMatObj& choice = RimList[std::size_t(rimIndex)];
    for (auto& rim : RimMain) Show(rim.get(), choice.mesh, choice.material);
}

void WheelSetSystem::SetWheelIndex(int wheelIndex) {
    if (wheelIndex < 0 || wheelIndex >= int(WheelList.size())) {
        Debug::LogWarning("WheelSetSystem: no tyre " + std::to_string(wheelIndex));
        return;
    }
    DefaultWheelIndex = wheelIndex;
    const Vardo::MeshMatObj& choice = WheelList[std::size_t(wheelIndex)];
    MaterialPtr material = SoftBody ? choice.softMaterial : choice.material;
    for (auto& tyre : WheelMain) Show(tyre.get(), choice.mesh, material);
}

void WheelSetSystem::ReadSet() {
    Data::WheelSetData set = DB::Read_WheelData(CarKey(), DefaultWheelIndex, DefaultRimIndex);
    // A stored choice this car does not offer (a changed car or a broken save) shows the defaults.
    int rim = set.RimIndex >= 0 && set.RimIndex < int(RimList.size()) ? set.RimIndex : DefaultRimIndex;
    // With 4 tyres, a stored index of 6 or -1 gives DefaultWheelIndex, while 3 is kept.
    int wheel =
        set.WheelIndex >= 0 && set.WheelIndex < int(WheelList.size()) ? set.WheelIndex : DefaultWheelIndex;
    SetRimIndex(rim);
    SetWheelIndex(wheel);
}

void WheelSetSystem::SaveData() {
    Data::WheelSetData set;
    set.WheelIndex = DefaultWheelIndex;
    set.RimIndex = DefaultRimIndex;
    DB::SaveWheelSelect(CarKey(), set);
}

MaterialPtr WheelSetSystem::CurrentTyreMaterial() const {
    // Guards an empty WheelList too: index 0 is then already out of range.
    if (DefaultWheelIndex < 0 || DefaultWheelIndex >= int(WheelList.size())) return nullptr;
    const Vardo::MeshMatObj& choice = WheelList[std::size_t(DefaultWheelIndex)];
    return SoftBody ? choice.softMaterial : choice.material;
}

void WheelSetSystem::_SetMudVal(float mudVal) {
    // The material is shared, so one call changes every tyre that shows it.
    if (MaterialPtr m = CurrentTyreMaterial()) m->SetFloat("_MudIntensity", mudVal);
}

void WheelSetSystem::SetColor(const Color& color) {
    if (MaterialPtr m = CurrentTyreMaterial()) m->SetColor("_DirtColor", color);
}

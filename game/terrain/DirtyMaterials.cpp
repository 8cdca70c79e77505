/*
 * Spreads one dirt value over the car's materials. SetColor stores the mud colour, pushes it out
 * and opens the gate that Update tests; from then on Update writes whatever dirtIntensity
 * GroundDetected has left there.
 */
#include "game/terrain/DirtyMaterials.h"

#include "engine/core/GameObject.h"
#include "game/vehicle/WheelSetSystem.h"

using namespace engine;

WheelSetSystem* DirtyMaterials::Wheels() {
    if (!wheelSetSystem) {
        // The search starts at the top of the hierarchy, so the wheels need not sit below this
        // component; a failed search is repeated on the next call.
        Transform* root = transform()->root();
        wheelSetSystem = root->gameObject()->GetComponentInChildren<WheelSetSystem>(true);
    }
    return wheelSetSystem.get();
}

void DirtyMaterials::Start() {
    Wheels();
}

void DirtyMaterials::SetColor(const Color& color) {
    dirtcolor = color;
    for (auto& r : meshRenderer)
        if (MeshRenderer* renderer = r.get())
            if (MaterialPtr m = renderer->material()) m->SetColor("_DirtColor", color);
    for (auto& m : materials)
        if (m) m->SetColor("_DirtColor", color);
    if (WheelSetSystem* w = Wheels()) w->SetColor(color);
    start = true;
}

void DirtyMaterials::Update() {
    if (!start) return;
    // With alpha 0.5 and dirtIntensity 0.4 the materials get 0.2, while the wheels get 0.4.
    const float v = dirtcolor.a * dirtIntensity;
    for (auto& r : meshRenderer)
        if (MeshRenderer* renderer = r.get())
            if (MaterialPtr m = renderer->material()) m->SetFloat("_DirtIntensity", v);
    if (WheelSetSystem* w = Wheels()) w->_SetMudVal(dirtIntensity);
    for (auto& m : materials)
        if (m) m->SetFloat("_DirtIntensity", v);
}

void DirtyMaterials::SetMaterialDirty() {
    for (auto& m : materials)
        if (m) m->SetFloat("_DirtIntensity", 0);
}

/*
 * Links the tuning sliders to the car on display. OnEnable finds the car's builder and pressure
 * system and loads their figures into the sliders; the Update methods carry slider values the
 * other way, one figure each. Both directions skip a missing slider or component, and nothing here
 * writes to the store.
 */
#include "game/vehicle/TuningSystem.h"

#include "engine/core/GameObject.h"
#include "game/data/DB.h"
#include "game/data/Sfx.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/CarBuilder.h"
#include "game/vehicle/PressureSystem.h"
#include "game/vehicle/TuningSlider.h"

using namespace engine;

namespace {
void Put(const Ref<TuningSlider>& s, float v) {
    if (s) s->SetsVal(v);
}
}  // namespace

void TuningSystem::OnEnable() {
    // Found again each time the page opens, as another car may be loaded by then. With no car all
    // three references become null, and the Update methods then do nothing.
    SelectedCar = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    carBuilder = SelectedCar ? SelectedCar->GetComponentInChildren<CarBuilder>(true) : nullptr;
    pressureSystem = SelectedCar ? SelectedCar->GetComponentInChildren<PressureSystem>(true) : nullptr;
    if (CarBuilder* b = carBuilder.get()) {
        Put(SLD_Wsize, b->wheelResizer.scaleRange);
        Put(SLD_Woffset, b->widthDistance);
        Put(SLD_Slength, b->springSetting.springLong);
        Put(SLD_Sforce, b->springSetting.springForce);
    }
    if (PressureSystem* p = pressureSystem.get()) {
        Put(Tyre_FrontPressure, p->FrontPressure);
        Put(Tyre_RearPressure, p->RearPressure);
    }
}

void TuningSystem::UpdateWheelSize() {
    if (carBuilder && SLD_Wsize) carBuilder->wheelResizer.scaleRange = SLD_Wsize->sVal();
}
void TuningSystem::UpdateWheelOffset() {
    if (carBuilder && SLD_Woffset) carBuilder->widthDistance = SLD_Woffset->sVal();
}
void TuningSystem::UpdateSpringLong() {
    if (carBuilder && SLD_Slength) carBuilder->springSetting.springLong = SLD_Slength->sVal();
}
void TuningSystem::UpdateSpringForce() {
    if (carBuilder && SLD_Sforce) carBuilder->springSetting.springForce = SLD_Sforce->sVal();
}
void TuningSystem::UpdateFrontPressure() {
    // PressureSystem notices the new value by comparing it in its own Update, so no call is needed
    // here.
    if (pressureSystem && Tyre_FrontPressure) pressureSystem->FrontPressure = Tyre_FrontPressure->sVal();
}
void TuningSystem::UpdateRearPressure() {
    if (pressureSystem && Tyre_RearPressure) pressureSystem->RearPressure = Tyre_RearPressure->sVal();
}

// Writes only to the sliders, not to carBuilder or pressureSystem; the figures reach the car
// through the sliders' Update methods.
void TuningSystem::SetDefaults() {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(Vardo::Sfx::BUTTON2);
    Data::TuningData d = DB::Tuning_Defaults();
    Put(SLD_Wsize, d.WheelSize);
    Put(SLD_Woffset, d.WheelOffset);
    Put(SLD_Slength, d.SuspansionLength);
    Put(SLD_Sforce, d.SuspansionForce);
    Put(Tyre_FrontPressure, d.WheelFrontPressure);
    Put(Tyre_RearPressure, d.WHeelRearPressure);
}

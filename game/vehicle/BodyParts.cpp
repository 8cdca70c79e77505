/*
 * Keeps the record of fitted kit parts and makes the car show it. Start loads the record and
 * reloads; a reload hands each stored index to its group, which switches its part objects on or
 * off. A change alters only the record in memory until SaveKit writes it under the car's key. The
 * controller registers itself with SceneCarLoader when enabled, which is how LoadedCarKits finds
 * it.
 */
#include "game/vehicle/BodyParts.h"

#include "engine/core/GameObject.h"
#include "game/data/DB.h"
#include "game/data/ItemKey.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;
using Vardo::CarPart;

// The cast gives null both when no part system is registered and when the registered one is of
// another type, so callers must check the result.
BodyPartsController* LoadedCarKits() {
    return dynamic_cast<BodyPartsController*>(SceneCarLoader::_PartSystem());
}

// --- BodyParts ---

void BodyParts::Setpart(int index) {
    // Stored as given, even when it is -1 or past the list; Item() does the range check and
    // returns null for such an index.
    currentItemIndex = index;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (GameObject* g = items[i].get()) g->SetActive(int(i) == index);
}

GameObject* BodyParts::Item(int index) const {
    return index >= 0 && index < int(items.size()) ? items[std::size_t(index)].get() : nullptr;
}

// --- BodyPartsController ---

void BodyPartsController::OnEnable() {
    SceneCarLoader::Set_PartSystem(this);
}

void BodyPartsController::Start() {
    if (!Car) Car = gameObject();
    // The key has to be in place before LoadKit, which looks the record up by it.
    if (auto* key = GetComponent<ItemKey>()) carKey = key->Key;
    LoadKit();
    Reload();
}

BodyParts* BodyPartsController::Group(CarPart carPart) const {
    switch (carPart) {
        case CarPart::FrontKit: return frontKit.get();
        case CarPart::BackKit: return backKit.get();
        case CarPart::SnorkelKit: return snorkelKit.get();
        case CarPart::LightKit: return lightKit.get();
    }
    return nullptr;
}

int BodyPartsController::Fitted(CarPart carPart) const {
    switch (carPart) {
        case CarPart::FrontKit: return data.FrontKit;
        case CarPart::BackKit: return data.BackKit;
        case CarPart::SnorkelKit: return data.Snorkel;
        case CarPart::LightKit: return data.LightKit;
    }
    return -1;
}

void BodyPartsController::ChangePart(int partIndex, CarPart carPart) {
    switch (carPart) {
        case CarPart::FrontKit: data.FrontKit = partIndex; break;
        case CarPart::BackKit: data.BackKit = partIndex; break;
        case CarPart::SnorkelKit: data.Snorkel = partIndex; break;
        case CarPart::LightKit: data.LightKit = partIndex; break;
        default: return;
    }
    Reload();
}

void BodyPartsController::SaveKit() {
    DB::SaveKitPartData(carKey, data);
}

void BodyPartsController::LoadKit() {
    data = DB::Read_KitPartData(carKey);
}

void BodyPartsController::Reload() {
    for (CarPart p : {CarPart::FrontKit, CarPart::BackKit, CarPart::SnorkelKit, CarPart::LightKit})
        if (BodyParts* g = Group(p)) g->Setpart(Fitted(p));
}

// --- BodyPartPurchaseControl ---

void BodyPartPurchaseControl::OnEnable() {
    currentCarKey = SceneCarLoader::GetCarKey();
    parts = DB::Read_PurchasePartList(currentCarKey);
}

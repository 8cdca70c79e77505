#pragma once
// Body kits: up to four kit groups on a car (front bumper, rear bumper, snorkel, lamp bar), each a set
// of alternative parts of which at most one shows. The car's choice is stored per car; the garage's
// kit page previews parts on the car and fits the ones bought.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "game/data/Data.h"
#include "game/data/Vardo.h"

namespace engine {
class GameObject;
}

// One kit group; its children are the alternative parts.
class BodyParts : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> items;
    int currentItemIndex = -1;

    // Shows part index and hides the others; -1 (or an index past the list) hides them all.
    void Setpart(int index);
    engine::GameObject* Item(int index) const;
};

class BodyPartsController : public engine::Component {
  public:
    engine::Ref<engine::GameObject> Car;
    std::string carKey;
    engine::MaterialPtr chrome, black;
    engine::Ref<BodyParts> frontKit, backKit, snorkelKit, lightKit;
    Data::KitPartData data;

    void OnEnable() override;
    void Start() override;

    // Puts the part on the car (shown, not stored); another kind changes nothing.
    void ChangePart(int partIndex, Vardo::CarPart carPart);
    void SaveKit();
    void LoadKit();
    // Shows data again.
    void Reload();
    // The group of that kind, or null when the car has none.
    BodyParts* Group(Vardo::CarPart carPart) const;
    // The fitted part of that kind in data.
    int Fitted(Vardo::CarPart carPart) const;
};

// The kit page's purchase state: the previewed car's key and its owned parts.
class BodyPartPurchaseControl : public engine::Component {
  public:
    std::string currentCarKey;
    Data::PartsData parts;

    void OnEnable() override;
};

// The loaded car's kit controller (the spawner's current part system), or null.
BodyPartsController* LoadedCarKits();

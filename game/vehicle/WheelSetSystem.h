#pragma once
// The car's tyre and rim choice: which mesh and material every tyre and rim object shows, the soft
// tyre materials when the soft-body setting is on, and the mud that the car's dirt system paints onto
// the tyre material in use. The choice is read on the car's first frame and stored when the garage's
// wheels page closes.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "game/data/Data.h"
#include "game/data/Vardo.h"

namespace engine {
class GameObject;
}

class WheelSetSystem : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> WheelMain;
    std::vector<engine::Ref<engine::GameObject>> RimMain;
    std::vector<Vardo::MeshMatObj> WheelList;
    std::vector<Vardo::MeshMatObj> RimList;
    // The car's defaults, then the choice in use.
    int DefaultRimIndex = 0;
    int DefaultWheelIndex = 0;
    bool SoftBody = false;

    void Start() override;
    void OnDestroy() override;

    // Shows choice i on every rim or tyre object. An index outside the list changes nothing.
    void SetWheelIndex(int wheelIndex);
    void SetRimIndex(int rimIndex);
    // Reads the stored choice (the car's defaults when none is stored) and shows it.
    void ReadSet();
    void SaveData();
    // "_MudIntensity" and "_DirtColor" of the tyre material in use.
    void _SetMudVal(float mudVal);
    void SetColor(const engine::Color& color);
    void OnSoftBody() { SoftBody = true; }
    void OffSoftBody() { SoftBody = false; }

    // The tyre material in use (soft or plain), or null.
    engine::MaterialPtr CurrentTyreMaterial() const;

  private:
    std::string CarKey() const;
    void OnChangeSetting(const Data::GameSetting& setting);
    engine::ScopedConnection settingChanged_;
};

#pragma once
// The map's ground detection. Once the player's car is ready (1 s after it is announced) it finds out,
// every frame and for every wheel, what the wheel stands on, and makes the car react: dust and
// wheel-spin effects at the wheel, looping surface sounds that follow speed, dirt on the car on muddy
// ground and washing in water, the car's linear drag and the wheel's tyre friction.
//
// A wheel's surface, in this order: the car is in water (the water flag), the object under the wheel
// has a tag other than "Terrain" (the tag names the surface), or the wheel is on the terrain and the
// surface is the texture layer with the highest weight at the contact. The surface records are scanned
// in list order and every matching entry applies, so the last one decides drag and friction.
//
// The same records give the skid marks their colours and materials.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Templates.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/terrain/TerrainData.h"
#include "engine/vehicle/TyreFriction.h"

namespace engine {
class AudioSource;
class GameObject;
class Rigidbody;
class Terrain;
class VehicleController;
class WheelController;
}  // namespace engine
class DirtyMaterials;

class GroundDetected : public engine::Component {
  public:
    static constexpr float kStartDelay = 1.0f;
    // Slots of the per-wheel arrays: a car has at most four wheels here.
    static constexpr int kWheelSlots = 4;

    // One surface.
    struct Ground {
        std::string name;
        // Object tags that select it; "Water" is also what the water flag selects.
        std::vector<std::string> tag;
        std::vector<int> terrainIndex;
        engine::Color32 SkidMarksColor{0, 0, 0, 0};
        engine::MaterialPtr SkidMarksNormal;
        const engine::Template* dustPaticleTemplate = nullptr;
        const engine::Template* dustPaticleTemplateLocal = nullptr;
        std::vector<engine::Ref<engine::GameObject>> dustPartical;
        std::vector<engine::Ref<engine::GameObject>> dustParticalLocal;
        float dustParticalIntensity = 1;
        const engine::Template* skidPaticleTemplate = nullptr;
        const engine::Template* skidPaticleTemplateLocal = nullptr;
        std::vector<engine::Ref<engine::GameObject>> skidPartical;
        std::vector<engine::Ref<engine::GameObject>> skidParticalLocal;
        float skidMaxPaticle = 1;
        float skidMinPaticle = 0;
        float skidSoundIntensity = 1;
        engine::AudioClipPtr skidSound;
        float dustSoundIntensity = 1;
        engine::AudioClipPtr dustSound;
        engine::Ref<engine::AudioSource> skidS;
        engine::Ref<engine::AudioSource> dustS;
        float fSlip = 1, fForce = 1;
        float sSlip = 1, sForce = 1;
        engine::FrictionPreset floorFriction = engine::FrictionPreset::Generic;
        float dirtIntensity = 0;
        bool dirty = false;
        bool water = false;
        float drag = 0.05f;
        std::vector<float> soundDustVolume;
        std::vector<float> soundSkidVolume;
    };

    float skidTollerance = 0.5f;
    bool InstanceMaterial = false;
    bool dirtActive = true;
    engine::Color MapDirtColor{0.3f, 0.22f, 0.14f, 1};
    engine::AudioMixerGroupPtr SurfaceMixerGroup;
    std::vector<Ground> grounds;
    // Index into grounds of the record last applied to each wheel; -1 none yet.
    std::vector<int> wheelLastGround;
    engine::Ref<engine::Terrain> terrain;
    std::shared_ptr<engine::TerrainData> terrainData;
    std::vector<float> mix;
    engine::Array3D<float> splatmapData;
    std::vector<float> cellMix;
    engine::Vector3 terrainPos;
    static inline engine::Ref<GroundDetected> Instance;
    const engine::Template* ParticleTemplate = nullptr;
    engine::Ref<engine::Rigidbody> rigi;
    std::vector<engine::Ref<engine::WheelController>> WCs;
    engine::Ref<engine::VehicleController> vc;
    std::vector<engine::MaterialPtr> wheelmeshMaterial;
    int terrainSize = 512;
    engine::Ref<DirtyMaterials> dirtyMaterials;
    bool water = false;
    // The height of the water the car is in (set with the flag by the water surfaces): the body's drag
    // there grows with how deep it is under it.
    float waterLevel = 0;
    bool start = false;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    // The set-up on the scene's current car.
    void StartInvoke();
    void SetWater(bool active) { water = active; }
    // How much of the car's body is under the water, 0 (dry) .. 1 (to its roof).
    float Immersion() const;

    // The skid-mark colour under a wheel (clear when it is in the air or nothing matches).
    engine::Color32 GetSkidMarksColor(const engine::WheelController& wc);
    // Position in grounds of the first record listing the wheel's dominant texture, or -1.
    int GetGroundIndexData(const engine::WheelController& wheelController);
    // The tag under the wheel, "Null" when it is in the air or its contact has no object.
    std::string FindGroundWithTag(const engine::WheelController& wheelController) const;
    // The dominant texture under the wheel, -1 unless it stands on a "Terrain" object's terrain.
    int FindGroundWithTerrainIndex(const engine::WheelController& wheelController);
    int GetDominantTerrainTexture(const engine::Vector3& worldPos,
                                  const engine::WheelController& wheelController, engine::Terrain* t);
    // The weights of every layer at the cell under a world point; empty when there is none.
    std::vector<float> GetTerrainTextureComposition(const engine::Vector3& worldPos, engine::Terrain* t);
    // The wheel's slip intensity (0 below the tolerance).
    float FindSkid(const engine::WheelController& wheelController) const;

    // The skid-mark materials of the records, in order (for the skid-mark generator).
    std::vector<engine::MaterialPtr> SkidMarkMaterials() const;

  private:
    void Setup(engine::GameObject* car);
    void Tag(int x, const std::string& key);
    void WithTerrain(int x, int key);
    void Apply(int g, int x, bool tagKey);
    void SoundMute(int g, int i);
    static engine::Terrain* Getterrain(engine::GameObject* g);
    // The last record matching the wheel's surface key (tag or dominant texture), without the water flag.
    const Ground* LastRecordFor(const engine::WheelController& wc);
};

#pragma once
// The car's lamps: head and tail lamp shapes and colours chosen on the garage's lights page and stored
// per car, the head lamps' beams that light the road, and the brake lamps that glow while the car
// brakes or holds the hand brake (always in the garage).
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"
#include "game/data/Data.h"
#include "game/data/Vardo.h"

namespace engine {
class GameObject;
class LensFlare;
class Light;
class UISprite;
}  // namespace engine
class CustomInput;

// One lamp shape a car offers.
struct LightMesh {
    int index = 0;
    engine::MeshPtr mesh;
    Vardo::LightType LightType = Vardo::LightType::FrontLight;
};

// One lamp of the car: its lens (LightBody), its flare and, on a head lamp, the beam it throws.
class LightItem : public engine::Component {
  public:
    engine::MeshPtr lightMesh;
    Vardo::LightType LightType = Vardo::LightType::FrontLight;
    engine::Ref<engine::GameObject> LightBody;
    engine::Ref<engine::LensFlare> LightFlare;
    engine::Ref<engine::Light> Beam;
    engine::Ref<engine::GameObject> Glow;  // a tail lamp's brake glow, in the lens's shape

    // Writing the shape puts it on the lens.
    void SetLightMesh(const engine::MeshPtr& mesh);
    const engine::MeshPtr& GetLightMesh() const { return lightMesh; }
    // The flare's tint, and the beam's colour at full brightness in the same hue.
    void SetColor(const engine::Color32& c);
};

class LightSystem : public engine::Component {
  public:
    std::vector<LightMesh> lightMeshes;
    std::vector<engine::Ref<LightItem>> lightItems;
    int frontLightIndex = 0, backLightIndex = 0;
    int tempFront = 0, tempBack = 0;
    engine::Color32 FrontColor{60, 60, 60, 255};
    engine::Color32 BackColor{89, 4, 0, 255};

    void Start() override;

    void SetFrontIndex(int newIndex);
    void SetBackIndex(int newIndex);
    void SetFrontColor(const engine::Color32& newColor);
    void SetBackColor(const engine::Color32& newColor);
    // Stores both shapes and colours under the car's key.
    void SaveSetting();
    // The stored defaults on the car, not stored.
    void SetDefaults();

  private:
    void Apply(const Data::CarLightData& d);
    void RefreshShapes();
    std::string CarKey() const;
};

// The brake lamps' glow: lit while braking, holding the hand brake or held by the game; a garage car
// shows them lit.
class BackLights : public engine::Component {
  public:
    static constexpr float kBrakeThreshold = 0.2f;
    engine::Ref<CustomInput> vC;
    std::vector<engine::Ref<engine::GameObject>> lightList;
    bool status = false;

    void Start() override;
    void Update() override;

  private:
    bool Braking() const;
    void Show(bool on);
};

// A lamp shape's button on the lights page.
class GUILightItem : public engine::Component {
  public:
    static constexpr float kActDelay = 0.25f;
    Vardo::LightType lightType = Vardo::LightType::FrontLight;
    int lightIndex = 0;
    engine::Ref<engine::UISprite> rect;
    engine::Color startColor;

    void Awake() override;
    void OnClick();
    void Act();
};

// A lamp colour's button on the lights page.
class GUIFlareColorButton : public engine::Component {
  public:
    static constexpr float kActDelay = 0.25f;
    Vardo::LightType LightType = Vardo::LightType::FrontLight;
    engine::Color32 SetColor{255, 255, 255, 255};
    engine::Ref<engine::UISprite> Rect_;

    void OnClick();
    void Act();
};

// The loaded car's lamps, or null.
LightSystem* LoadedCarLights();

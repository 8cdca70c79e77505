#pragma once
// The body's paint: the car's material list applies a colour record (colour, smoothness, metallic) to
// the body material, and the paint page edits that record with four sliders and stores it per car.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/ui/Widgets.h"
#include "game/data/Data.h"

// On every car template: the body and its material, which the paint and the decal tools act on.
class MaterialList : public engine::Component {
  public:
    engine::Ref<engine::GameObject> BODY;
    engine::MaterialPtr BodyMat;
    std::string CarKey;
    std::string ShaderPropertyName = "_2Decal";

    void Awake() override;
    // Applies the car's stored paint (or leaves the material's own) and follows the paint page.
    void OnEnable() override;
    void RefreshBody(const Data::CarColor& color);
    // Gives the body's renderer its material again.
    void ReloadBodyMaterial();
    std::shared_ptr<engine::Texture> GetDecalTexture() const;
};

class CarPaintPanel : public engine::Component {
  public:
    static inline engine::Event<void(Data::CarColor)> OnChanceCarColor;

    engine::Ref<engine::UISlider> HSlider, SSlider;
    engine::Ref<engine::UIWidget> colorTest, tintColor;
    engine::Ref<engine::UISlider> SmoothnessSlider, MetallicSlider;
    Data::CarColor CarColor, OrginCarColor;
    std::string CarKey;
    engine::MaterialPtr bodyMat;

    void OnEnable() override;
    void OnChangeSliders();
    // Where the shade slider stands for a saturation and value.
    static float GetSliderValue(float s, float v);
    // The shade slider runs from white (0) through the full colour (0.5) to black (1).
    static void ShadeToSaturationValue(float shade, float& s, float& v);
    void Click_Cancel();
    void Click_SaveExit();

  private:
    bool placing_ = false;
};

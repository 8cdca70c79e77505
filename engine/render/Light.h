#pragma once
// Lights and the quality settings the game changes at run time.
#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;
    int cullingMask = -1;

    // On its DrawList while enabled and active (see DrawList.h).
    void OnEnable() override;
    void OnDisable() override;
};

enum class ShadowQuality { Disable, HardOnly, All };
enum class ShadowResolution { Low, Medium, High, VeryHigh };

class QualitySettings {
public:
    static float shadowDistance();
    static void SetShadowDistance(float d);
    static ShadowQuality shadows();
    static void SetShadows(ShadowQuality q);
    static ShadowResolution shadowResolution();
    static void SetShadowResolution(ShadowResolution r);
    // 0: no vertical sync (the target frame rate applies), 1: every refresh, 2: every second one.
    // Values outside 0..4 are clamped.
    static int vSyncCount();
    static void SetVSyncCount(int n);
    static int antiAliasing();
    static void SetAntiAliasing(int samples);
    // Back to the start values (shadow distance 40, all shadows, vertical sync every refresh).
    static void Reset();
};

}  // namespace engine

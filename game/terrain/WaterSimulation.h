#pragma once
// Water surfaces whose ripples answer the car. Each surface has a trigger box and an updatable ripple
// texture; every frame the car is in it, the surface hands the texture the spots where the car touches
// the water (front body or front wheel, back wheel) as brush zones over one idle step of the whole
// texture, and tells the ground detection that the car is in water. The surfaces apply no forces: the
// "Water" surface record does (drag, grip, washing, spray and sound).
//
//   WaterSimulation_V3  the river surface: the car's part triggers brush it, the water flag follows them
//   WaterSimulation_V4  the same, with brushes and the surface's "Scale" fitted to its world size, and
//                       optionally never touching the water flag (SetWater)
//   WaterSimulation     the first, simple surface: one brush ahead of the collider tagged "Water"
//   WaterSmall          a puddle: stamps the car once as it enters and once as it leaves
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

namespace engine {
class Collider;
class GameObject;
class Transform;
class VehicleController;
}  // namespace engine
class GroundDetected;

namespace water {
// Texture coordinates (u, v) of world point (x, z) on a surface whose box has world size (sx, sz) and
// whose transform is at (px, pz): the distance from the box's low x and low z edges over its size.
engine::Vector2 TextureCoordinates(const engine::Vector3& point, const engine::Vector3& surfacePos,
                                   const engine::Vector2& worldSize);
// The world size (x, z) of the surface's trigger box.
engine::Vector2 BoxWorldSize(const engine::Component& surface);
// The idle step over the whole texture.
engine::UpdateZone IdleZone();
// True while the car's water probe is inside any water surface, or the ground detection holds the
// car in water (the flag keeps its last value after the probe has left).
bool CarInWater();
}  // namespace water

class WaterSimulation_V3 : public engine::Component {
  public:
    std::shared_ptr<engine::UpdatableTexture> texture;
    engine::MaterialPtr rendermat;
    engine::Vector2 frontBodyBrushSize{0.04f, 0.04f};
    engine::Vector2 frontWheelBrushSize{0.02f, 0.02f};
    engine::Vector2 backWheelBrushSize{0.02f, 0.02f};
    bool fpsCameraActive = false;
    std::vector<engine::UpdateZone> clickzone;
    engine::Ref<engine::GameObject> frontBody;
    engine::Ref<engine::GameObject> backWheel;
    engine::Ref<engine::GameObject> frontWheel;
    bool active = false;
    float speedX = 0.03f;
    engine::Ref<engine::VehicleController> vc;
    engine::Ref<GroundDetected> groundDetected;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // One brush: centre (1 - vec.x, vec.y), the brush's size, turned by the collider's yaw against ours.
    engine::UpdateZone SetClickZone(engine::Vector2 vec, const engine::Transform& waterCollider, int index,
                                    engine::Vector2 brushSize) const;

    // Surfaces with the probe inside, for CarInWater.
    static int ActiveCount() { return activeCount_; }

  protected:
    // What the brush sizes are multiplied by (V4 fits them to the surface's size).
    virtual engine::Vector2 BrushScale() { return {1, 1}; }
    virtual bool WritesWater() const { return true; }
    virtual void FirstFrame() {}

  private:
    void SetActive(bool on);
    bool started_ = false;
    static inline int activeCount_ = 0;
};

class WaterSimulation_V4 : public WaterSimulation_V3 {
  public:
    // When set, this surface never changes the ground detection's water flag.
    bool SetWater = false;

  protected:
    engine::Vector2 BrushScale() override;
    bool WritesWater() const override { return !SetWater; }
    void FirstFrame() override { BrushScale(); }
};

class WaterSimulation : public engine::Component {
  public:
    std::shared_ptr<engine::UpdatableTexture> texture;
    float brushSize = 0.05f;
    engine::Vector2 UvPoint;
    bool fpsCameraActive = false;

    void OnEnable() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;

  private:
    bool started_ = false;
};

class WaterSmall : public engine::Component {
  public:
    bool play = false;
    std::shared_ptr<engine::UpdatableTexture> texture;
    engine::Vector2 brushSize{0.3f, 0.3f};
    bool active = false;
    engine::Ref<GroundDetected> groundDetected;

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void PlayFalse() { play = false; }

  private:
    void Stamp(const engine::Vector3& carPos);
    bool started_ = false;
};

#pragma once
// The winch of the cars that carry one, and the map's anchor points. The player switches the search
// on: anchor points within reach get a marker on the screen. A tap on a marker hooks the cable to that
// point (a second tap, or a tap on another point's marker, lets go or moves it); the pull button then
// reels the cable in at a fixed speed and a spring draws the car towards the point. The cable is drawn
// from the winch to the point and the marker shows its length. Driving more than 17 m away, switching
// the search off or leaving the point's reach releases the cable.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Templates.h"

namespace engine {
class Camera;
class LineRenderer;
class SphereCollider;
class SpringJoint;
class UILabel;
class UISprite;
class UITweener;
class Transform;
}  // namespace engine
class CraneConnectPoint;

class Crane : public engine::Component {
  public:
    static constexpr float kDamper = 20000;
    // Past MaxDistance by this much the cable lets go.
    static constexpr float kSlack = 2;

    float pullSpeed = 2;
    float pullPower = 5000;
    int MaxDistance = 15;
    float distance = 0;
    engine::Ref<engine::GameObject> craneObject;
    engine::Ref<CraneConnectPoint> connectObj;
    engine::Ref<engine::SpringJoint> springJoint;
    engine::Ref<engine::LineRenderer> lineRenderer;
    bool status = false;
    bool rendererEnable = false;
    bool searchPoint = false;
    engine::Ref<engine::SphereCollider> sphereCollider;
    std::vector<engine::Ref<CraneConnectPoint>> craneConnectPoints;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerStay(engine::Collider& other) override;

    void Connect(CraneConnectPoint* ConnectObj);
    void Disconnect();
    void PullStatus(bool on);
    void DrawLine(bool active);
    // A point the car left: forgotten (the cable lets go of it first).
    void Forget(CraneConnectPoint* point);

  private:
    engine::Vector3 WinchPosition() const;
    void Search(bool on);
};

class CraneConnectPoint : public engine::Component {
  public:
    static constexpr float kReach = 20;

    const engine::Template* hudObj = nullptr;
    engine::Ref<engine::GameObject> guiHud;
    engine::Ref<engine::GameObject> activeCar;

    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroy() override;

    // Shows the marker for the car's search, or removes it.
    void Status(bool status, engine::GameObject* car = nullptr);
    void SetDistance(float d);
    void On_Click();
    void Disconnect();
    // The crane of the car that found it.
    Crane* crane() const;
};

class CraneHud : public engine::Component {
  public:
    engine::Ref<engine::Transform> target;
    engine::Ref<engine::Camera> UiCam;
    float maxX = 0, maxY = 0;
    float _s = 1;
    engine::Ref<engine::UILabel> distanceLB;
    engine::Ref<engine::UISprite> sprite;
    engine::Ref<CraneConnectPoint> point;

    void OnEnable() override;
    void LateUpdate() override;

    void Connect();
    void Disconnect();
    void OnClick();
};

class ToggleCraneSearch : public engine::Component {
  public:
    static inline engine::Event<void(bool)> ToggleCraneSearch_OnClick;

    engine::Ref<engine::UISprite> ColoredItem;
    engine::Color32 OnColor{90, 200, 90, 255}, OffColor{255, 255, 255, 255};
    bool toggle = false;
    // The button, shown for a car that carries a winch.
    engine::Ref<engine::GameObject> Body;

    void OnEnable() override;
    void OnClick();

  private:
    void TakeCar(engine::GameObject* car);
};

class ToggleCranePull : public engine::Component {
  public:
    static inline engine::Event<void(bool)> ToggleCranePull_OnClick;
    static inline engine::Ref<ToggleCranePull> Instance;

    engine::Ref<engine::UISprite> ColoredItem;
    engine::Color32 OnColor{90, 200, 90, 255}, OffColor{255, 255, 255, 255};
    // Turns while the cable reels in.
    engine::Ref<engine::UITweener> RunAnm;
    bool toggle = false;
    engine::Ref<engine::GameObject> Body;

    void Awake() override { Instance = this; }
    void Start() override;
    void OnClick();
    void SetStatus(bool status);
};

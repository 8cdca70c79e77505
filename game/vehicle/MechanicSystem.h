#pragma once
// The running gear under a car, kept on its moving wheels: brake discs turned to their wheels, the
// stabiliser and its piston following their points, coil-overs, drive shafts and struts aimed at their
// ends every frame; the garage overlay that shows the drive and differential for two seconds after a
// change; the drivetrain buttons that fade while pressed; and the rig's point markers of the editor.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIEvents.h"
#include "game/data/Vardo.h"

namespace engine {
class BoxCollider;
class GameObject;
class Transform;
class UISprite;
class UICollider;
}  // namespace engine
class CarHelper;

class MechanicSystem : public engine::Component {
  public:
    Vardo::MechanicWheels MCWheels;
    Vardo::MechanicDisk MCHDisk;
    engine::Ref<engine::Transform> stabilizers, stabilizersPiston, StabilizersFollowPoint, stabilizersPistonFixedPoint;

    void Update() override;
};

// A visible coil-over: aimed at its lower end, the lower end put there, the spring stretched to the
// distance.
class MechanicSuspension : public engine::Component {
  public:
    engine::Ref<engine::Transform> point;
    engine::Ref<engine::GameObject> downPoint;
    engine::Ref<engine::Transform> springMesh;
    float sense = 1;  // spring scale per metre
    engine::Ref<engine::Transform> startPoint;

    void Start() override;
    void LateUpdate() override;
};

// A visible drive shaft between its fixed end and the pin at the wheel.
class MechanicShaft : public engine::Component {
  public:
    engine::Ref<engine::Transform> fixedPoint, fixedShaftPin;
    engine::Ref<engine::GameObject> inShaft;

    void LateUpdate() override;
};

// A pipe or strut aimed at its fixed point, its piston held there.
class MechanicFixedPipe : public engine::Component {
  public:
    engine::Ref<engine::Transform> fixedPoint;
    engine::Ref<engine::GameObject> piston;

    void LateUpdate() override;
};

class MechanicViews : public engine::Component {
  public:
    static constexpr float kShowSeconds = 2;
    engine::Ref<engine::GameObject> FWD_Drive, RWD_Drive, FWD_Lock, RWD_Lock, FWD_UnLock, RWD_UnLock;

    void OnEnable() override;
    void Show(CarHelper* carHelper);
    void InvokeOff();
};

class MechanicLockControl : public engine::Component, public engine::UIEventHandler {
  public:
    std::vector<engine::Ref<engine::UISprite>> ColoredItems;
    std::vector<engine::Ref<engine::UICollider>> ItemsCollider;

    void OnPress(bool isPressed) override;
};

// Marks a rig point in the scene editor; the game draws nothing for it.
class MechanicGizmo : public engine::Component {
  public:
    static constexpr float kRadius = 0.05f;
    engine::Color32 color{155, 155, 155, 255};
};

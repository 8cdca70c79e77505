#pragma once
// The UI camera and its event dispatch. Every frame (before Update) each touch and the left mouse
// button are cast from the first enabled UI camera through the screen point against the enabled
// UICollider boxes on the layers that camera draws; of the boxes hit, the one whose widget has the
// highest depth (then the nearest) receives the press. A hidden widget (inactive object, disabled
// widget, alpha 0) is never hit. The pressed object receives OnPress(true), the drag calls once the
// touch moves past the drag threshold, OnPress(false) when the touch ends, and OnClick when it ended
// on the same object without dragging. A press on nothing goes to fallThrough, if set.
//
// The camera needs an engine Camera on the same object (orthographic, drawing the "UI" layer).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Camera;
class GameObject;
class UICollider;

// One touch (or the mouse, id -1) as the toolkit follows it.
struct UITouch {
    int id = 0;
    Vector2 pos, lastPos, delta, totalDelta;
    Ref<GameObject> pressed;  // where it went down
    Ref<GameObject> current;  // what it is over now
    Ref<GameObject> dragged;  // set once it became a drag
    bool dragStarted = false;
    bool isMouse = false;
};

struct UIHit {
    GameObject* gameObject = nullptr;
    UICollider* collider = nullptr;
    Vector3 point;
    float distance = 0;
    int depth = 0;
};

class UICamera : public Component {
public:
    bool useMouse = true;
    bool useTouch = true;
    float mouseDragThreshold = 4;
    float touchDragThreshold = 40;
    // Layers whose colliders receive events; -1 means the layers the camera draws.
    int eventReceiverMask = -1;
    // How far the cast reaches; 0 or less means the camera's far plane.
    float rangeDistance = -1;
    // Receives what hits nothing (a full-screen menu root).
    Ref<GameObject> fallThrough;

    Camera* cachedCamera() const;
    // The box under a screen point within maxDistance (0 or less: rangeDistance) on layerMask
    // (-1: eventReceiverMask), best first as dispatch picks.
    bool Raycast(Vector2 screen, UIHit& hit, float maxDistance = -1, int layerMask = -1) const;
    std::vector<UIHit> RaycastAll(Vector2 screen, float maxDistance = -1, int layerMask = -1) const;

    static const std::vector<UICamera*>& list();
    // The camera that dispatches events: the first enabled one.
    static UICamera* eventHandler();
    static UICamera* FindForLayer(int layer);
    // The engine camera of the UI camera that draws the layer, or null.
    static Camera* FindCameraForLayer(int layer);
    // Whether a ray from the UI camera through the point hits a collider on the layer "UI" within
    // maxDistance.
    static bool IsOverUI(Vector2 screen, float maxDistance = 10);

    // The touch being dispatched (during the event calls), or null.
    static const UITouch* currentTouch();
    // Every drag start, with the dragged object (before its OnDragStart).
    static Event<void(GameObject*)>& onDragStart();
    static Event<void(GameObject*)>& onDragEnd();
    // Every click, with the clicked object.
    static Event<void(GameObject*)>& onClick();
    // A tap made by Tap (a scenario or the bot), before it acts: what a replay keeps of it.
    static Event<void(GameObject*)>& onTapped();

    // A press and release with a click on the object, as a tap on it would give. False when the
    // object is inactive, hidden, or has nothing that takes events.
    static bool Tap(GameObject* target);
    // The depth by which dispatch ranks the object's box: its widget's depth (else its deepest child
    // widget's) plus 1000 for each depth step of the panel above it.
    static int EventDepth(GameObject* g);
    // What a touch in the middle of target would land on: target itself unless something covers it;
    // null when no UI camera sees it or nothing is there.
    static GameObject* PickAtCentre(GameObject* target);

    // Event calls on an object's enabled handlers (used by dispatch, taps and forwarding widgets).
    static void SendPress(GameObject* g, bool pressed);
    static void SendClick(GameObject* g);
    static void SendDragStart(GameObject* g);
    static void SendDrag(GameObject* g, Vector2 delta);
    static void SendDragEnd(GameObject* g);
    static void SendDrop(GameObject* g, GameObject* dragged);
    static void SendHover(GameObject* g, bool over);

    // Runs one frame of dispatch from the current input (the UI system calls it).
    void ProcessInput();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Press(UITouch& t);
    void Move(UITouch& t, Vector2 pos);
    void Release(UITouch& t);
    GameObject* Pick(Vector2 screen) const;
    std::vector<UITouch> touches_;
    Ref<GameObject> hovered_;
    Vector2 hoverPos_{-1e9f, -1e9f};
};

// The UI's part of the frame; made by the first UI camera, owned by the engine.
class UISystem : public EngineSystem {
public:
    void BeginFrame() override;
};

}  // namespace engine

#pragma once
// What widgets hand to the game: callback lists that the scene fills, and the event calls a component
// receives when the UI camera's touch or mouse lands on its object.
#include <functional>
#include <vector>

#include "engine/core/Vector2.h"

namespace engine {

class GameObject;
class Component;

using UICallback = std::function<void()>;
// Run in order; an exception ends that callback only (it is logged) and the rest still run.
using UICallbackList = std::vector<UICallback>;
void Execute(const UICallbackList& callbacks, Component* owner = nullptr, const char* what = "callback");

// A component that reacts to the UI camera's events implements these (alongside Component). Only
// enabled components on the object that was hit are called.
class UIEventHandler {
public:
    virtual ~UIEventHandler() = default;
    // true when the touch goes down on the object, false when that touch ends (wherever it is).
    virtual void OnPress(bool pressed) {}
    // The touch went down and up on the same object without becoming a drag.
    virtual void OnClick() {}
    virtual void OnHover(bool over) {}
    // A pressed touch moved beyond the drag threshold; the drag calls go to the pressed object.
    virtual void OnDragStart() {}
    // Movement in screen pixels since the last drag call.
    virtual void OnDrag(Vector2 delta) {}
    virtual void OnDragEnd() {}
    // Another object's drag ended on this one.
    virtual void OnDrop(GameObject* dragged) {}
};

}  // namespace engine

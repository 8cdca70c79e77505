#pragma once
// Input as the game reads it: keys, mouse, touches, named axes and the device's acceleration.
// Sources (the window, a scenario, a bot, a test) inject events through InputSystem, the engine system
// made on first use; they take effect at the start of the next frame. A key or touch that goes down and
// up before a frame sees it is held for one frame, so a short tap is never lost.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

enum class KeyCode : std::uint16_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// "Space", "A", "UpArrow", "Alpha1", ... (the enumerator names); None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom left
    Vector2 deltaPosition;  // since the last frame
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    // Made by the mouse's left button standing in for a finger.
    bool fromMouse = false;
};

// One call of an input source, as a replay keeps it and plays it again.
struct InputCall {
    enum Kind : std::uint8_t {
        KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, MouseScroll,
        TouchBegin, TouchMove, TouchEnd, TouchCancel, Acceleration, Axis, ClearAxis,
        Count
    };
    Kind kind = KeyDown;
    int id = 0;            // key code, mouse button or finger
    Vector3 value;         // position, scroll, acceleration; an axis's value in x
    bool fromMouse = false;
    std::string axis;      // Axis, ClearAxis
};

class InputSystem : public EngineSystem {
public:
    InputSystem();
    ~InputSystem() override;
    // The current engine's input, made on first use.
    static InputSystem& Current();

    // --- sources ---
    void KeyDown(KeyCode k);
    void KeyUp(KeyCode k);
    void MouseMove(Vector2 position);
    void MouseButtonDown(int button);
    void MouseButtonUp(int button);
    void MouseScroll(Vector2 delta);
    void TouchBegin(int id, Vector2 position, bool fromMouse = false);
    void TouchMove(int id, Vector2 position);
    void TouchEnd(int id);
    void TouchCancel(int id);
    void SetAcceleration(Vector3 a);
    // A device axis (game controller stick, scripted driver): read together with the keyboard, the
    // larger magnitude wins. Cleared with ClearAxis.
    void SetAxis(const std::string& name, float value);
    void ClearAxis(const std::string& name);
    // Makes the source call again (a replay).
    void Apply(const InputCall& call);
    // Sees every source call that changes something, as it is made (a replay's recorder); empty: none.
    void SetSourceWatcher(std::function<void(const InputCall&)> watcher) { watcher_ = std::move(watcher); }

    // Applies what the sources queued, first in every frame.
    void ReadInput() override;

    // --- reading ---
    bool GetKey(KeyCode k) const { return held_[Idx(k)]; }
    bool GetKeyDown(KeyCode k) const { return down_[Idx(k)]; }
    bool GetKeyUp(KeyCode k) const { return up_[Idx(k)]; }
    bool anyKey() const;
    bool anyKeyDown() const;
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
    Vector3 mousePosition() const { return {mouse_.x, mouse_.y, 0}; }
    Vector2 mouseScrollDelta() const { return scroll_; }
    int touchCount() const { return int(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(std::size_t(i)); }
    const std::vector<Touch>& touches() const { return touches_; }
    Vector3 acceleration() const { return acceleration_; }
    // Smoothed (keyboard axes move at 3 units/s, fall back at 3 units/s, snap through zero).
    float GetAxis(std::string_view name) const;
    // -1, 0 or 1 for keys; the device value as it is.
    float GetAxisRaw(std::string_view name) const;

private:
    struct Event {
        enum Kind { KeyDown, KeyUp, MouseDown, MouseUp, TouchBegin, TouchMove, TouchEnd, TouchCancel } kind;
        int id = 0;
        Vector2 pos;
        bool fromMouse = false;
    };
    struct KeyAxis {
        std::string name;
        KeyCode neg, pos, altNeg, altPos;
        float value = 0;
    };
    static std::size_t Idx(KeyCode k) { return std::size_t(k) < std::size_t(KeyCode::Count) ? std::size_t(k) : 0; }
    float KeyAxisRaw(const KeyAxis& a) const;
    const KeyAxis* FindKeyAxis(std::string_view name) const;
    float Device(std::string_view name) const;

    std::deque<Event> events_;
    bool held_[std::size_t(KeyCode::Count)] = {}, down_[std::size_t(KeyCode::Count)] = {},
         up_[std::size_t(KeyCode::Count)] = {};
    bool mouseHeld_[3] = {}, mouseDown_[3] = {}, mouseUp_[3] = {};
    Vector2 mouse_, pendingMouse_, lastMouse_, mouseDelta_, scroll_, pendingScroll_;
    std::vector<Touch> touches_;
    std::map<int, Vector2> lastTouchPos_;
    Vector3 acceleration_{0, 0, 0};
    std::map<std::string, float, std::less<>> deviceAxes_;
    std::vector<KeyAxis> keyAxes_;
    std::function<void(const InputCall&)> watcher_;
    void Watch(InputCall::Kind kind, int id, Vector3 value = {}, bool fromMouse = false, std::string axis = {}) {
        if (watcher_) watcher_(InputCall{kind, id, value, fromMouse, std::move(axis)});
    }
};

// The current engine's input.
class Input {
public:
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKey();
    static bool anyKeyDown();
    static bool GetMouseButton(int b);
    static bool GetMouseButtonDown(int b);
    static bool GetMouseButtonUp(int b);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static int touchCount();
    static Touch GetTouch(int i);
    static std::vector<Touch> touches();
    static Vector3 acceleration();
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool touchSupported();
    static bool multiTouchEnabled;
};

}  // namespace engine

/*
 * Turns calls from input sources into a per-frame state the game can read. Key, button and touch
 * calls go into the events_ queue, while mouse position and scroll wait in pending fields.
 * ReadInput moves both into the readable state once per frame, so the one-frame flags and deltas
 * hold still between two calls of it. Acceleration and device axes skip that step and are readable
 * at once. Each source call also reports to the watcher when one is set, and Apply feeds such a
 * record back through the same calls. The static Input functions forward to the current
 * InputSystem.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// Indexed by KeyCode value, so the order must match the enum exactly.
constexpr std::string_view kKeyNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9", "Space", "Return", "Escape", "Backspace", "Tab", "Delete", "UpArrow", "DownArrow",
    "LeftArrow", "RightArrow", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
// Catches a key added to only one of the two lists; two swapped names would still compile.
static_assert(std::size(kKeyNames) == std::size_t(KeyCode::Count));

// Rates are in units per second: a held key takes a third of a second to bring its axis from 0 to
// 1, and as long to fall back. Magnitudes under kDead read as 0.
constexpr float kSensitivity = 3.0f, kGravity = 3.0f, kDead = 0.001f;
constexpr float kMouseSensitivity = 0.1f;
}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    for (std::size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return KeyCode(i);
    // Upper-case letters were already found in the table, so this serves lower case: "w" becomes
    // 'W', 22 places after A. It relies on A to Z being consecutive in KeyCode.
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        char c = char(std::toupper(static_cast<unsigned char>(name[0])));
        return KeyCode(std::size_t(KeyCode::A) + std::size_t(c - 'A'));
    }
    return KeyCode::None;
}

// A value outside the table gives "None". The view points at static text, so it stays valid.
std::string_view KeyCodeName(KeyCode k) { return kKeyNames[std::size_t(k) < std::size(kKeyNames) ? std::size_t(k) : 0]; }

namespace {
InputSystem* g_input = nullptr;
}  // namespace

InputSystem::InputSystem() {
    // The newest instance becomes the current one.
    g_input = this;
    keyAxes_.push_back({"Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D});
    keyAxes_.push_back({"Vertical", KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W});
}

InputSystem::~InputSystem() {
    // An older instance destroyed after a newer one was made must not clear the newer one's
    // registration.
    if (g_input == this) g_input = nullptr;
}

// Without a registered instance the engine is asked for its system, whose constructor then fills
// g_input.
InputSystem& InputSystem::Current() { return g_input ? *g_input : Engine::Current().System<InputSystem>(); }

void InputSystem::KeyDown(KeyCode k) {
    events_.push_back({Event::KeyDown, int(k), {}});
    Watch(InputCall::KeyDown, int(k));
}
void InputSystem::KeyUp(KeyCode k) {
    events_.push_back({Event::KeyUp, int(k), {}});
    Watch(InputCall::KeyUp, int(k));
}
void InputSystem::MouseMove(Vector2 p) {
    // Compared with the pending position, not the one the game sees, so the watcher gets each real
    // change between frames. The test has to come before the assignment below.
    if (watcher_ && !(p.x == pendingMouse_.x && p.y == pendingMouse_.y)) Watch(InputCall::MouseMove, 0, {p.x, p.y, 0});
    pendingMouse_ = p;
}
void InputSystem::MouseButtonDown(int b) {
    events_.push_back({Event::MouseDown, b, {}});
    Watch(InputCall::MouseDown, b);
}
void InputSystem::MouseButtonUp(int b) {
    events_.push_back({Event::MouseUp, b, {}});
    Watch(InputCall::MouseUp, b);
}
void InputSystem::MouseScroll(Vector2 d) {
    // Scroll adds up until the next ReadInput, whereas for the mouse position the last call wins.
    pendingScroll_ = pendingScroll_ + d;
    Watch(InputCall::MouseScroll, 0, {d.x, d.y, 0});
}
void InputSystem::TouchBegin(int id, Vector2 p, bool fromMouse) {
    events_.push_back({Event::TouchBegin, id, p, fromMouse});
    Watch(InputCall::TouchBegin, id, {p.x, p.y, 0}, fromMouse);
}
void InputSystem::TouchMove(int id, Vector2 p) {
    events_.push_back({Event::TouchMove, id, p});
    Watch(InputCall::TouchMove, id, {p.x, p.y, 0});
}
void InputSystem::TouchEnd(int id) {
    events_.push_back({Event::TouchEnd, id, {}});
    Watch(InputCall::TouchEnd, id);
}
void InputSystem::TouchCancel(int id) {
    events_.push_back({Event::TouchCancel, id, {}});
    Watch(InputCall::TouchCancel, id);
}
void InputSystem::SetAcceleration(Vector3 a) {
    if (watcher_ && !(a.x == acceleration_.x && a.y == acceleration_.y && a.z == acceleration_.z))
        Watch(InputCall::Acceleration, 0, a);
    // Takes effect immediately, without waiting for ReadInput.
    acceleration_ = a;
}
void InputSystem::SetAxis(const std::string& name, float value) {
    // A new name is stored and reported even when its value is 0; an existing one only when the
    // value differs.
    auto [it, added] = deviceAxes_.try_emplace(name, value);
    // The bot sets its axes every frame: only a change is worth keeping.
    if (!added && it->second == value) return;
    it->second = value;
    Watch(InputCall::Axis, 0, {value, 0, 0}, false, name);
}
void InputSystem::ClearAxis(const std::string& name) {
    // Clearing an axis that was not set reports nothing.
    if (deviceAxes_.erase(name)) Watch(InputCall::ClearAxis, 0, {}, false, name);
}

// Goes through the public source calls, so replayed input is queued like live input and a set
// watcher sees it as well.
void InputSystem::Apply(const InputCall& c) {
    Vector2 xy{c.value.x, c.value.y};
    switch (c.kind) {
        case InputCall::KeyDown: KeyDown(KeyCode(c.id)); break;
        case InputCall::KeyUp: KeyUp(KeyCode(c.id)); break;
        case InputCall::MouseMove: MouseMove(xy); break;
        case InputCall::MouseDown: MouseButtonDown(c.id); break;
        case InputCall::MouseUp: MouseButtonUp(c.id); break;
        case InputCall::MouseScroll: MouseScroll(xy); break;
        case InputCall::TouchBegin: TouchBegin(c.id, xy, c.fromMouse); break;
        case InputCall::TouchMove: TouchMove(c.id, xy); break;
        case InputCall::TouchEnd: TouchEnd(c.id); break;
        case InputCall::TouchCancel: TouchCancel(c.id); break;
        case InputCall::Acceleration: SetAcceleration(c.value); break;
        case InputCall::Axis: SetAxis(c.axis, c.value.x); break;
        case InputCall::ClearAxis: ClearAxis(c.axis); break;
        case InputCall::Count: break;
    }
}

void InputSystem::ReadInput() {
    // Unscaled time, so axis smoothing does not follow the game's time scale.
    const double dt = Engine::Current().clock.unscaledDeltaTime;
    std::fill(std::begin(down_), std::end(down_), false);
    std::fill(std::begin(up_), std::end(up_), false);
    std::fill(std::begin(mouseDown_), std::end(mouseDown_), false);
    std::fill(std::begin(mouseUp_), std::end(mouseUp_), false);
    // An ended touch stays listed for the whole frame that shows its end, and is dropped here at
    // the start of the next.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        // Surviving touches count as unmoved until a TouchMove below says otherwise.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
        t.deltaTime = float(dt);
    }

    // Apply queued events; an event for something that already changed this frame waits a frame.
    std::vector<int> changedKeys, changedButtons, changedTouches;
    auto seen = [](std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); };
    std::deque<Event> later;
    // Once one event has to wait, all those behind it wait too, which keeps the order of the
    // sources. With A down, A up, B down queued, this frame presses A; the next one releases A and
    // presses B.
    bool blocked = false;
    for (auto& e : events_) {
        if (blocked) {
            later.push_back(e);
            continue;
        }
        switch (e.kind) {
            case Event::KeyDown:
            case Event::KeyUp: {
                // One change per key and frame, so GetKeyDown and GetKeyUp are never both true for
                // a key. Two quick taps therefore spread over four frames: down, up, down, up.
                if (seen(changedKeys, e.id)) {
                    blocked = true;
                    later.push_back(e);
                    break;
                }
                std::size_t k = Idx(KeyCode(e.id));
                bool press = e.kind == Event::KeyDown;
                // A repeated press of a held key, or a release of one that is up, is dropped
                // without setting a flag or counting as a change.
                if (held_[k] == press) break;
                held_[k] = press;
                (press ? down_ : up_)[k] = true;
                changedKeys.push_back(e.id);
                break;
            }
            case Event::MouseDown:
            case Event::MouseUp: {
                // Only three buttons are tracked; others are discarded before they can index the
                // arrays.
                if (e.id < 0 || e.id >= 3) break;
                if (seen(changedButtons, e.id)) {
                    blocked = true;
                    later.push_back(e);
                    break;
                }
                bool press = e.kind == Event::MouseDown;
                if (mouseHeld_[e.id] == press) break;
                mouseHeld_[e.id] = press;
                (press ? mouseDown_ : mouseUp_)[e.id] = true;
                changedButtons.push_back(e.id);
                break;
            }
            case Event::TouchBegin: {
                // A finger id that ended in this frame can begin again only in the next, after its
                // old entry has been removed.
                if (seen(changedTouches, e.id)) {
                    blocked = true;
                    later.push_back(e);
                    break;
                }
                auto it = std::find_if(touches_.begin(), touches_.end(), [&](auto& t) { return t.fingerId == e.id; });
                // A second begin for a finger already down is ignored, so ids stay unique in
                // touches_.
                if (it != touches_.end()) break;
                touches_.push_back(Touch{e.id, e.pos, {0, 0}, float(dt), 1, TouchPhase::Began, e.fromMouse});
                changedTouches.push_back(e.id);
                break;
            }
            case Event::TouchMove: {
                auto it = std::find_if(touches_.begin(), touches_.end(), [&](auto& t) { return t.fingerId == e.id; });
                // Moves and ends for a finger that is not down are dropped.
                if (it == touches_.end()) break;
                if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
                    blocked = true;
                    later.push_back(e);
                    break;
                }
                // Several moves in one frame add up: from x 10 to 15 and then 20 gives a delta of
                // 10, not 5.
                it->deltaPosition = it->deltaPosition + (e.pos - it->position);
                it->position = e.pos;
                // A touch that began this frame keeps Began, so the game does not miss its start
                // even if it moved at once.
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                break;
            }
            case Event::TouchEnd:
            case Event::TouchCancel: {
                auto it = std::find_if(touches_.begin(), touches_.end(), [&](auto& t) { return t.fingerId == e.id; });
                if (it == touches_.end()) break;
                // A begin and an end never share a frame. Moves are not entered in changedTouches,
                // so a move and an end can, and the ended touch keeps that frame's delta.
                if (seen(changedTouches, e.id)) {
                    blocked = true;
                    later.push_back(e);
                    break;
                }
                it->phase = e.kind == Event::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
                changedTouches.push_back(e.id);
                break;
            }
        }
    }
    // Held-back events now lead the queue, ahead of whatever the sources add before the next
    // frame.
    events_ = std::move(later);

    lastMouse_ = mouse_;
    mouse_ = pendingMouse_;
    mouseDelta_ = mouse_ - lastMouse_;
    scroll_ = pendingScroll_;
    // Cleared so that a scroll is seen for one frame only.
    pendingScroll_ = {0, 0};

    float step = float(dt);
    for (auto& a : keyAxes_) {
        float target = KeyAxisRaw(a);
        if (target != 0) {
            if (target * a.value < 0) a.value = 0;  // snap through zero on reversal
            // Clamped at the target. With 0.1 s frames a held key gives 0.3, 0.6, 0.9, 1;
            // reversing from 0.6 starts at 0 and gives -0.3 in the same frame.
            a.value = target > 0 ? std::min(target, a.value + kSensitivity * step)
                                 : std::max(target, a.value - kSensitivity * step);
        } else {
            // Both branches stop at 0, so a long frame cannot push the axis past it to the other
            // side.
            a.value = a.value > 0 ? std::max(0.0f, a.value - kGravity * step) : std::min(0.0f, a.value + kGravity * step);
        }
    }
}

bool InputSystem::anyKey() const {
    // Starts after slot 0, which is None and also where Idx puts codes out of range.
    return std::any_of(std::begin(held_) + 1, std::end(held_), [](bool b) { return b; }) || mouseHeld_[0] ||
           mouseHeld_[1] || mouseHeld_[2];
}

bool InputSystem::anyKeyDown() const {
    return std::any_of(std::begin(down_) + 1, std::end(down_), [](bool b) { return b; }) || mouseDown_[0] ||
           mouseDown_[1] || mouseDown_[2];
}

// Opposite keys held together cancel to 0; holding both keys for one direction still counts as 1.
float InputSystem::KeyAxisRaw(const KeyAxis& a) const {
    float v = 0;
    if (held_[Idx(a.pos)] || held_[Idx(a.altPos)]) v += 1;
    if (held_[Idx(a.neg)] || held_[Idx(a.altNeg)]) v -= 1;
    return v;
}

const InputSystem::KeyAxis* InputSystem::FindKeyAxis(std::string_view name) const {
    for (auto& a : keyAxes_)
        if (a.name == name) return &a;
    return nullptr;
}

float InputSystem::Device(std::string_view name) const {
    // Mouse axes are scaled but not clamped: 20 pixels in a frame read as 2. Axes set through
    // SetAxis are limited to -1..1 below.
    if (name == "Mouse X") return mouseDelta_.x * kMouseSensitivity;
    if (name == "Mouse Y") return mouseDelta_.y * kMouseSensitivity;
    if (name == "Mouse ScrollWheel") return scroll_.y * kMouseSensitivity;
    auto it = deviceAxes_.find(name);
    if (it == deviceAxes_.end() || std::fabs(it->second) < kDead) return 0;
    return std::clamp(it->second, -1.0f, 1.0f);
}

// The larger magnitude wins and a tie goes to the keys. A name known to neither source reads as 0.
float InputSystem::GetAxis(std::string_view name) const {
    float dev = Device(name);
    const KeyAxis* a = FindKeyAxis(name);
    float key = a && std::fabs(a->value) >= kDead ? a->value : 0.0f;
    return std::fabs(dev) > std::fabs(key) ? dev : key;
}

// Same choice as GetAxis, but with the keys' present state instead of the smoothed value, so it
// jumps straight to -1, 0 or 1.
float InputSystem::GetAxisRaw(std::string_view name) const {
    float dev = Device(name);
    const KeyAxis* a = FindKeyAxis(name);
    float key = a ? KeyAxisRaw(*a) : 0.0f;
    return std::fabs(dev) > std::fabs(key) ? dev : key;
}

// ---------------------------------------------------------------- facade

namespace {
InputSystem& I() { return InputSystem::Current(); }
}  // namespace

bool Input::multiTouchEnabled = true;
bool Input::GetKey(KeyCode k) { return I().GetKey(k); }
bool Input::GetKeyDown(KeyCode k) { return I().GetKeyDown(k); }
bool Input::GetKeyUp(KeyCode k) { return I().GetKeyUp(k); }
bool Input::anyKey() { return I().anyKey(); }
bool Input::anyKeyDown() { return I().anyKeyDown(); }
bool Input::GetMouseButton(int b) { return I().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return I().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return I().GetMouseButtonUp(b); }
Vector3 Input::mousePosition() { return I().mousePosition(); }
Vector2 Input::mouseScrollDelta() { return I().mouseScrollDelta(); }
int Input::touchCount() { return I().touchCount(); }
// An index outside 0..touchCount()-1 throws std::out_of_range, from the vector's at().
Touch Input::GetTouch(int i) { return I().GetTouch(i); }
// Returns a copy, which later frames do not change.
std::vector<Touch> Input::touches() { return I().touches(); }
Vector3 Input::acceleration() { return I().acceleration(); }
float Input::GetAxis(std::string_view name) { return I().GetAxis(name); }
float Input::GetAxisRaw(std::string_view name) { return I().GetAxisRaw(name); }
bool Input::touchSupported() { return true; }

}  // namespace engine

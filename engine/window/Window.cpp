/*
 * Brings up SDL, a window and a GL context in the constructor, and passes queued SDL events to the
 * input system each time PumpEvents is called. Impl keeps the SDL handles and the state that must
 * outlast one pump: open controllers, finger numbering and whether the mouse is holding a touch.
 * The window's size is kept here while the game's resolution lives in Screen, and pointer
 * positions are converted from the first to the second. Most other methods work on the window or
 * context made by the constructor.
 */
#include "engine/window/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. The Clang test is
// nested because a preprocessor without __has_feature could not parse it in the same condition.
#define RUTMARK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUTMARK_LEAK_CHECKED 1
#endif
#endif
#ifdef RUTMARK_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>
#endif

#include "engine/core/Application.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

// Letters, digits and function keys are mapped by offset, so KeyCode must keep each of those runs
// consecutive and in order: SDLK_c is 2 past SDLK_a and becomes KeyCode::A + 2. Keys not listed
// give None, which PumpEvents drops.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return KeyCode(std::size_t(KeyCode::A) + std::size_t(k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return KeyCode(std::size_t(KeyCode::Alpha0) + std::size_t(k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(std::size_t(KeyCode::F1) + std::size_t(k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

// The range of Sint16 is lopsided: -32768 / 32767 falls just below -1, so the clamp brings it
// back.
float StickValue(Sint16 v) { return std::clamp(float(v) / 32767.0f, -1.0f, 1.0f); }

// Mesa unloads its GL driver with the last context, before the leak check at exit, which then cannot
// name the driver's one-time allocations (nor leave them out as not ours). Under the leak checker the
// driver stays loaded.
void KeepGlDriverLoaded() {
#ifdef RUTMARK_LEAK_CHECKED
    // Visits each loaded library and reopens those with a matching name. RTLD_NOLOAD makes this
    // touch only what is already loaded, and RTLD_NODELETE keeps it mapped after its last close.
    // Returning 0 continues the walk.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // Keyed by joystick instance id, the id that axis and removal events carry. The handles are
    // owned here and closed on removal or in the destructor.
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    // From SDL's finger id to the touch number given to the input, for fingers now down.
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = 1;
    // True from a left press to its release, while the mouse holds touch 0.
    bool mouseTouch = false;
};

// Probes by starting the video subsystem and stopping it again, so the answer reflects a real
// attempt and SDL is left as it was found. If video is already running it answers at once, without
// disturbing an open window. The reason is written only when the caller passes a string.
bool Window::DisplayAvailable(std::string* why) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // A variable that is set but empty counts as unset.
    auto set = [](const char* v) { return v && *v; };
    if (!set(std::getenv("DISPLAY")) && !set(std::getenv("WAYLAND_DISPLAY"))) {
        if (why) *why = "no X or Wayland display";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // SDL falls back to drivers that draw nowhere; those are no display for a player.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // The driver's name is copied before this, since SDL reports no current driver once video has
    // stopped.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        if (why) *why = "no X or Wayland display";
        return false;
    }
    return true;
}

Window::Window(const WindowOptions& o) : impl_(std::make_unique<Impl>()), width_(o.width), height_(o.height) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("no display to open a window on: ") + SDL_GetError());
    // The result is not checked: a failure here costs controller support but does not stop the
    // window from opening.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    impl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                     o.height, flags);
    if (!impl_->window) {
        // The message is copied first because the cleanup calls can change SDL's error text.
        // Cleanup is done by hand since a constructor that throws never reaches its destructor.
        std::string err = SDL_GetError();
        SDL_Quit();
        throw WindowError("cannot open a window: " + err);
    }
    impl_->gl = SDL_GL_CreateContext(impl_->window);
    if (!impl_->gl) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(impl_->window);
        SDL_Quit();
        throw WindowError("cannot create an OpenGL 3.3 core context: " + err);
    }
    // Must follow context creation, which is what loads the driver.
    KeepGlDriverLoaded();
    SetVSync(o.vsync ? 1 : 0);
    Screen::SetSize(o.width, o.height);
    // The window system may grant a size other than the one asked for, so the actual size is read
    // back.
    SDL_GetWindowSize(impl_->window, &width_, &height_);
}

// Controllers and the context go before the window, and SDL itself last, as its handles are no use
// after SDL_Quit. That call shuts SDL down for the whole process, not just for this window.
Window::~Window() {
    for (auto& [id, c] : impl_->controllers) SDL_GameControllerClose(c);
    if (impl_->gl) SDL_GL_DeleteContext(impl_->gl);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

void Window::SetVSync(int interval) {
    // Adaptive sync first when asked for every refresh; fall back quietly.
    if (interval == 1 && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(interval);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

// Looks the function up at run time, so nothing here links against GL directly. It needs a current
// context, and gives an empty string when the lookup or the query yields null.
std::string Window::GlRenderer() const {
    using GetString = const unsigned char* (*)(unsigned);
    auto fn = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned kRenderer = 0x1F01;
    const unsigned char* s = fn ? fn(kRenderer) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }

// Drains the whole queue even after a quit event, so the input still gets the events behind it.
bool Window::PumpEvents(InputSystem& in) {
    bool open = true;
    SDL_Event ev;
    // The game may draw at a lower resolution than the window (its graphics quality): pointer
    // positions are given in the game's screen pixels. SDL's y runs down; the engine's screen
    // coordinates run up from the bottom left.
    float sx = float(Screen::width()) / float(std::max(1, width_));
    float sy = float(Screen::height()) / float(std::max(1, height_));
    // With a 720 high window and a 360 high screen, y = 180 from the top becomes 360 - 90 = 270
    // from the bottom.
    auto flip = [&](float y) { return float(Screen::height()) - y * sy; };
    auto across = [&](float x) { return x * sx; };
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: open = false; break;
            case SDL_APP_LOWMEMORY: Application::lowMemory().Raise(); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    width_ = ev.window.data1;
                    height_ = ev.window.data2;
                    Screen::SetSize(width_, height_);
                }
                break;
            case SDL_KEYDOWN:
                // Auto-repeat is dropped, so holding a key gives one KeyDown.
                if (!ev.key.repeat)
                    if (KeyCode k = MapKey(ev.key.keysym.sym); k != KeyCode::None) in.KeyDown(k);
                break;
            case SDL_KEYUP:
                if (KeyCode k = MapKey(ev.key.keysym.sym); k != KeyCode::None) in.KeyUp(k);
                break;
            case SDL_MOUSEMOTION:
                // SDL also reports touches as mouse events under this id. Fingers have their own
                // cases below, so letting these through would count each touch twice.
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                in.MouseMove({across(float(ev.motion.x)), flip(float(ev.motion.y))});
                if (impl_->mouseTouch) in.TouchMove(0, {across(float(ev.motion.x)), flip(float(ev.motion.y))});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;
                // Left is 0, right is 1, and the middle and extra buttons share 2.
                int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                Vector2 p{across(float(ev.button.x)), flip(float(ev.button.y))};
                // The position goes in before the button, so a press or release is seen where it
                // happened.
                in.MouseMove(p);
                if (ev.type == SDL_MOUSEBUTTONDOWN) {
                    in.MouseButtonDown(b);
                    if (b == 0) {
                        in.TouchBegin(0, p, true);
                        impl_->mouseTouch = true;
                    }
                } else {
                    in.MouseButtonUp(b);
                    // Touch 0 ends only if a press here began it, keeping begin and end paired.
                    if (b == 0 && impl_->mouseTouch) {
                        in.TouchEnd(0);
                        impl_->mouseTouch = false;
                    }
                }
                break;
            }
            case SDL_MOUSEWHEEL: in.MouseScroll({float(ev.wheel.x), float(ev.wheel.y)}); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions arrive as fractions of the window, so they scale by the screen
                // size directly: (0.25, 0.25) on 1280 by 720 gives (320, 540).
                Vector2 p{ev.tfinger.x * float(Screen::width()), float(Screen::height()) * (1 - ev.tfinger.y)};
                auto it = impl_->fingers.find(ev.tfinger.fingerId);
                if (ev.type == SDL_FINGERDOWN) {
                    int id = impl_->nextFinger++;
                    impl_->fingers[ev.tfinger.fingerId] = id;
                    in.TouchBegin(id, p);
                } else if (it != impl_->fingers.end()) {
                    if (ev.type == SDL_FINGERMOTION) {
                        in.TouchMove(it->second, p);
                    } else {
                        in.TouchEnd(it->second);
                        impl_->fingers.erase(it);
                    }
                }
                // Numbering restarts only when no finger is left. If touches 1 and 2 are down and
                // 1 lifts, the next finger is 3, so a live number is not given out twice.
                if (impl_->fingers.empty()) impl_->nextFinger = 1;
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // For this event the value is a device index, not an instance id, so the id is
                // fetched from the opened controller to serve as the key.
                if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which))
                    impl_->controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = impl_->controllers.find(ev.cdevice.which); it != impl_->controllers.end()) {
                    SDL_GameControllerClose(it->second);
                    impl_->controllers.erase(it);
                    // An unplugged device sends no event to return its stick or triggers to rest,
                    // so its axes are released here.
                    in.ClearAxis("Horizontal");
                    in.ClearAxis("Vertical");
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                // Left stick steers; the triggers drive forward and back on the same axis the keys use.
                if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) in.SetAxis("Horizontal", StickValue(ev.caxis.value));
                if (ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT || ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
                    // An axis event carries one trigger, but the result needs both, so both are
                    // read from the controller: 0.75 right and 0.25 left give 0.5. Checking count
                    // first avoids inserting a null entry for an unknown id.
                    auto* c = impl_->controllers.count(ev.caxis.which) ? impl_->controllers[ev.caxis.which] : nullptr;
                    if (c) {
                        float gas = StickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
                        float brake = StickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
                        in.SetAxis("Vertical", gas - brake);
                    }
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                // The two driving keys the game reads directly: respawn and the trailer hitch.
                KeyCode k = ev.cbutton.button == SDL_CONTROLLER_BUTTON_Y   ? KeyCode::R
                            : ev.cbutton.button == SDL_CONTROLLER_BUTTON_X ? KeyCode::T
                                                                           : KeyCode::None;
                // Both press and release are forwarded, so a held button acts like a held key.
                // Other buttons map to None and are ignored.
                if (k != KeyCode::None) (ev.type == SDL_CONTROLLERBUTTONDOWN) ? in.KeyDown(k) : in.KeyUp(k);
                break;
            }
            default: break;
        }
    }
    return open;
}

}  // namespace engine

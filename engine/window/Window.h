#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, and the translation of SDL's
// keyboard, mouse, touch and game-controller events into the engine's input. The mouse's left button
// also acts as touch 0, so the touch controls work with a mouse; real fingers are touches 1 and up.
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

class InputSystem;

class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Rutmark";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool hidden = false;  // for screenshots under a virtual display
};

class Window {
public:
    // Throws WindowError when there is no display or no OpenGL 3.3 context can be made.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // True when the platform can open a window at all (a display is reachable).
    static bool DisplayAvailable(std::string* why = nullptr);

    // Feeds pending events into the input; false once the user closed the window. Pointer positions
    // are scaled to the game's screen size (Screen), which may be below the window's when the game
    // lowers its resolution; resizing the window sets the screen size to the window's again.
    bool PumpEvents(InputSystem& input);
    void SwapBuffers();
    void SetVSync(int interval);
    int width() const { return width_; }
    int height() const { return height_; }
    // Drawable size in pixels (differs from the window size on high-density screens).
    int drawableWidth() const;
    int drawableHeight() const;
    std::string GlRenderer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_, height_;
};

}  // namespace engine

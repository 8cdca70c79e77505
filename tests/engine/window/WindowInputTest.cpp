// The window's events as the game reads them: keys, the mouse as touch 0 in the game's screen pixels
// (scaled when the game draws below the window's size), and the screen size following the window.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

class WindowInputTest : public testsupport::EngineTest {
protected:
    std::unique_ptr<Window> window;
    void SetUp() override {
        REQUIRE_VIRTUAL_DISPLAY();
        WindowOptions o;
        o.width = 320;
        o.height = 180;
        o.hidden = true;
        window = std::make_unique<Window>(o);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { window.reset(); }
    // Delivers the events as a frame would see them.
    void Pump() {
        ASSERT_TRUE(window->PumpEvents(InputSystem::Current()));
        Frames(1);
    }
    static void Push(SDL_Event ev) { SDL_PushEvent(&ev); }
    static SDL_Event Button(Uint32 type, int x, int y) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
        return ev;
    }
};

TEST_F(WindowInputTest, KeysReachTheGame) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_w;
    Push(down);
    Pump();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_GT(Input::GetAxisRaw("Vertical"), 0.5f);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    Push(up);
    Pump();
    EXPECT_FALSE(Input::GetKey(KeyCode::W));
}

TEST_F(WindowInputTest, TheMouseIsTouchZeroInTheGamesScreenPixels) {
    struct Case {
        int screenW, screenH;  // what the game draws at
        float x, y;            // where a click at window (80, 45) lands
    } cases[] = {{320, 180, 80, 135}, {160, 90, 40, 67.5f}};
    for (const Case& c : cases) {
        Screen::SetResolution(c.screenW, c.screenH, true);
        Push(Button(SDL_MOUSEBUTTONDOWN, 80, 45));
        Pump();
        ASSERT_EQ(Input::touchCount(), 1) << c.screenW;
        EXPECT_NEAR(Input::GetTouch(0).position.x, c.x, 0.01f);
        EXPECT_NEAR(Input::GetTouch(0).position.y, c.y, 0.01f);
        EXPECT_NEAR(Input::mousePosition().x, c.x, 0.01f);
        EXPECT_TRUE(Input::GetMouseButton(0));
        Push(Button(SDL_MOUSEBUTTONUP, 80, 45));
        Pump();
        Frames(1);
        EXPECT_EQ(Input::touchCount(), 0);
    }
}

TEST_F(WindowInputTest, TheScreenFollowsTheWindowsSize) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    ev.window.data1 = 400;
    ev.window.data2 = 300;
    Push(ev);
    Pump();
    EXPECT_EQ(Screen::width(), 400);
    EXPECT_EQ(Screen::height(), 300);
    EXPECT_EQ(window->width(), 400);
}

}  // namespace

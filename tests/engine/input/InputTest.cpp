/*
 * Checks how raw key, touch and axis events become the state that game code reads. Tests feed
 * events to the current InputSystem, and a call to Frame then makes them visible through Input.
 * Frame lengths are passed explicitly where an axis depends on time, which makes the expected
 * values exact steps.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class InputTest : public testsupport::EngineTest {};

TEST_F(InputTest, KeyboardAxisRisesFallsAndSnapsThroughZero) {
    InputSystem::Current().KeyDown(KeyCode::RightArrow);
    e.Frame(0.1);
    // The axis moves 3 units a second, so 0.1 s gives 0.3; the next 0.5 s would reach 1.8 and is
    // clamped to 1.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    e.Frame(0.5);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    InputSystem::Current().KeyUp(KeyCode::RightArrow);
    e.Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.7f, 1e-5f);
    InputSystem::Current().KeyDown(KeyCode::A);  // the other way: snap to zero, then move
    e.Frame(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);
    // A device axis beats the keyboard when it is larger.
    InputSystem::Current().SetAxis("Horizontal", 0.9f);
    // A is still held, so the keyboard value is near -0.33 by now, smaller in size than the
    // device's 0.9.
    e.Frame(0.01);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.9f);
}

TEST_F(InputTest, ShortPressesAndTapsAreSeenForAFrame) {
    InputSystem::Current().KeyDown(KeyCode::T);
    InputSystem::Current().KeyUp(KeyCode::T);
    e.Frame();
    // Down and up came between two frames, so the release is held back a frame; otherwise the
    // press would go unseen.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::T));
    EXPECT_TRUE(Input::GetKey(KeyCode::T));
    e.Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::T));
    EXPECT_FALSE(Input::GetKey(KeyCode::T));

    InputSystem::Current().TouchBegin(3, {100, 200});
    InputSystem::Current().TouchMove(3, {110, 200});
    InputSystem::Current().TouchEnd(3);
    e.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The move arrived before the frame, so the touch begins at its latest position, yet still in
    // the Began phase.
    EXPECT_EQ(Input::GetTouch(0).position.x, 110);
    EXPECT_FALSE(Input::GetTouch(0).fromMouse);
    e.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    e.Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchMovesReportTheirDelta) {
    InputSystem::Current().TouchBegin(0, {10, 10}, true);  // the mouse standing in for a finger
    e.Frame();
    e.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_TRUE(Input::GetTouch(0).fromMouse);
    InputSystem::Current().TouchMove(0, {25, 5});
    e.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is taken from the previous frame's position: 25-10 = 15 and 5-10 = -5.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition.x, 15);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition.y, -5);
}

// Input is made on first use, often after the systems that read it; it still takes effect first.
TEST_F(InputTest, TheFrameReadsInputBeforeEverySystemThatWasMadeEarlier) {
    struct Reader : EngineSystem {
        std::vector<bool> seen;
        void BeginFrame() override { seen.push_back(Input::GetKeyDown(KeyCode::Space)); }
    };
    // Made before the first use of input, so running the systems in order of creation would show
    // the reader the key one frame late.
    Reader& reader = e.System<Reader>();
    e.Frame();
    InputSystem::Current().KeyDown(KeyCode::Space);
    e.Frame();
    e.Frame();
    EXPECT_EQ(reader.seen, (std::vector<bool>{false, true, false}));
}

}  // namespace

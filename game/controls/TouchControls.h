#pragma once
// Whether the on-screen driving controls are in use. On a phone they always are. On a desktop the
// keyboard or a game controller drives and they hide; they come back when a finger touches the screen
// or the player picks a control type in the settings (then the mouse works them as a finger), and
// hide again when the keys or a controller drive. The last choice is kept under "TouchControls".
class TouchControls {
  public:
    TouchControls() = delete;
    static bool InUse();
    // Stores the choice (a phone keeps using them whatever is stored).
    static void Use(bool on);
};

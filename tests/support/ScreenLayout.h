#pragma once
// Where the shown buttons are on the screen, as the UI cameras project them, and what is wrong with
// their placement: two buttons on top of each other, or a button reaching past the screen's edge.
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace testsupport {

struct ScreenBox {
    std::string path;  // names from the UI root down, "Root/Page/Button"
    float left = 0, bottom = 0, right = 0, top = 0;
};

// Every button, pedal, card and slider a player can touch now: active, enabled, its face not fully
// transparent, not under a popup's shade.
std::vector<ScreenBox> ShownButtons();

// One line per fault, empty when the buttons keep apart and stay on a width x height screen.
// Boxes may touch; `slack` screen pixels of overlap or overhang are forgiven (rounding of the scale).
std::vector<std::string> LayoutFaults(const std::vector<ScreenBox>& boxes, int width, int height, float slack = 1);

}  // namespace testsupport

#pragma once
// Widgets that pages place by name from widgets.json: "UI/Widgets/LanguageButtons" (the language
// choice) and "UI/Widgets/SteppedSlider" (a GUIMySlider row; the page sets its caption and steps).
#include <string>

namespace engine {
class GameObject;
}
class GUIMySlider;

namespace content {

void RegisterSharedWidgets();

// A stepped slider of `steps` steps placed in a page's empty row, its caption the text of key.
GUIMySlider* SteppedSliderIn(engine::GameObject* row, const std::string& key, int steps);

}  // namespace content

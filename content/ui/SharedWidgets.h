#pragma once
// Widgets that pages place by name from widgets.json: "UI/Widgets/LanguageButtons" (the language
// choice) and "UI/Widgets/SteppedSlider" (a GUIMySlider row; the page sets its caption and steps).
namespace content {

void RegisterSharedWidgets();

}  // namespace content

/*
 * Runs the callbacks from the delayed step, not the tap itself; an entry without rect still works,
 * untinted.
 */
#include "game/vehicle/WheelItem.h"

#include "engine/ui/Widgets.h"

using namespace engine;

void WheelItem::OnClick() {
    if (rect) rect->color = Color::red();
    Invoke("Select", kDelay, [this] {
        if (rect) rect->color = Color::white();
        Execute(onClick, this, "onClick");
    });
}

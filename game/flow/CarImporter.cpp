/*
 * A request lasts one frame: start clears even when there is no child, and Car then keeps its
 * value.
 */
#include "game/flow/CarImporter.h"

void CarImporter::Update() {
    if (!start) return;
    if (transform()->childCount() > 0) Car = transform()->GetChild(0)->gameObject();
    start = false;
}

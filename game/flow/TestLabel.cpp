/*
 * Rewrites the label on every update, so a changed step shows up without any event; without a
 * label it does nothing.
 */
#include "game/flow/TestLabel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Widgets.h"

void TestLabel::Update() {
    if (auto* label = GetComponent<engine::UILabel>())
        label->SetText(engine::NumberFormat::General(engine::Time::fixedDeltaTime()));
}

/*
 * Shows the detach button when a hitch reports a coupled trailer, passes a click on to that hitch,
 * and has the button row laid out again after each change.
 */
#include "game/hauling/GridSetActive.h"

#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "game/hauling/AttachmentV2.h"

void GridSetActive::Start() {
    if (atachmentButton) atachmentButton->SetActive(false);
}

void GridSetActive::Reposition() {
    if (Grid) Grid->Reposition();
}

void GridSetActive::SetAttachment(AttachmentV2* attachment) {
    attachmentV2 = attachment;
    // A hide still pending from a click would take the button away from a trailer coupled within
    // that quarter second.
    CancelInvoke("DetachTrailer");
    if (atachmentButton) atachmentButton->SetActive(true);
    Reposition();
}

void GridSetActive::DetachTrailer() {
    if (atachmentButton) atachmentButton->SetActive(false);
    Reposition();
}

void GridSetActive::ClickDetachTrailer() {
    engine::Debug::Log("Click Detach");
    AttachmentV2* attachment = attachmentV2.get();
    if (!attachment) return;
    if (attachment->TrailerStatus) attachment->DetachTrailer();
    Invoke("DetachTrailer", kHideDelay, &GridSetActive::DetachTrailer);
    Reposition();
}

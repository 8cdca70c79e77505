/*
 * Open leaves the text up until CloseBody; ShowDelay is Open with that same closing call scheduled
 * after the given time.
 */
#include "game/flow/NetworkLoading.h"

void NetworkLoading::Open(const std::string& msg) {
    if (body) body->SetActive(true);
    if (msgLB) msgLB->SetText(msg);
}

void NetworkLoading::ShowDelay(const std::string& msg, float time) {
    Open(msg);
    Invoke("CloseBody", time, &NetworkLoading::CloseBody);
}

void NetworkLoading::CloseBody() {
    if (body) body->SetActive(false);
    if (msgLB) msgLB->SetText("");
}

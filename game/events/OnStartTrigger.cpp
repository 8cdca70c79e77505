/*
 * Runs the start question of an event, from the car entering the marker to the event being set up.
 * OnTriggerEnter holds the car and hands the popup two actions; each answer releases the car and
 * raises On_EventPanelActive or restarts the marker's delay. A yes is only noted in reciveEvent,
 * and Update acts on it. OnEnable resets the flags, so enabling the marker again makes it ready
 * for another start.
 */
#include "game/events/OnStartTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Widgets.h"
#include "game/events/EventTypes.h"
#include "game/events/GUIEventPopup.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

void OnStartTrigger::OnEnable() {
    Transform* parent = transform()->parent();
    // The event's object is expected two levels above the marker; with a shallower hierarchy
    // EventParent is null.
    EventParent = parent && parent->parent() ? parent->parent()->gameObject() : nullptr;
    start = reciveEvent = activeMessageBox = false;
    eventTypes = EventTypes::Of(gameObject());
    const Vardo::GameMode kind = eventTypes ? eventTypes->gameMode : Vardo::GameMode::HILLCLIMBING;
    if (startObjeRed) startObjeRed->SetActive(kind == Vardo::GameMode::HILLCLIMBING);
    if (startObjeGreen) startObjeGreen->SetActive(kind == Vardo::GameMode::ROCKCLIMBING);
    if (startObjeYellow) startObjeYellow->SetActive(kind == Vardo::GameMode::RACING);
    Listen(SceneCarLoader::Event_OnReadyCar,
           [this](GameObject* car) { carPlayer = car ? car->GetComponent<CarPlayer>() : nullptr; });
    // Accepting a start leaves the collider off, so this delayed call is what switches it on after
    // the marker is enabled again.
    DelayTrigger();
    // CreateHudObject outlives a disable, and testing it keeps a second enable from adding another
    // HUD object.
    if (HudTemplate && !CreateHudObject) {
        GameObject* hud = Instantiate(*HudTemplate, transform());
        hud->transform()->SetLocalPosition({0, kHudHeight, 0});
        hud->transform()->SetLocalScale({kHudScale, kHudScale, kHudScale});
        if (auto* sprite = hud->GetComponentInChildren<UISprite>(true)) sprite->spriteName = HudSpriteName;
        CreateHudObject = hud;
    }
}

void OnStartTrigger::OnDisable() {
    StopListening();
}

CarPlayer* OnStartTrigger::Car() {
    // The car may have become ready before this marker began to listen, so the loader is asked as
    // well.
    if (!carPlayer && SceneCarLoader::Instance)
        if (GameObject* car = SceneCarLoader::Instance->LOADED_CAR.get())
            carPlayer = car->GetComponent<CarPlayer>();
    return carPlayer.get();
}

void OnStartTrigger::SetMarkerCollider(bool enabled) {
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(enabled);
}

void OnStartTrigger::TrigerEnable() {
    SetMarkerCollider(true);
}

void OnStartTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Car") || activeMessageBox) return;
    GUIEventPopup* popup = GUIEventPopup::Instance.get();
    if (!popup) {
        // Without the question nothing could let the car go again.
        Debug::LogWarning("OnStartTrigger " + gameObject()->name + ": the scene has no event popup");
        return;
    }
    // The collider goes off and the flag goes up before the question shows, so the waiting car
    // can't open it a second time.
    SetMarkerCollider(false);
    activeMessageBox = true;
    // Every way out of the question has to undo this hold with SetCarRigi(false), or the car stays
    // stuck.
    if (CarPlayer* car = Car()) car->SetCarRigi(true);
    On_EventPanelActive.Raise(false);
    popup->Reset();
    // The reference is tested at the click because the marker may be gone by the time the player
    // answers.
    popup->OnStartEvent_Action = [self = Ref<OnStartTrigger>(this)] {
        if (self) self->Action_ClickStartEvent();
    };
    popup->OnCancelEvent_Action = [self = Ref<OnStartTrigger>(this)] {
        if (self) self->Action_ClickCancelEvent();
    };
    popup->OnShowPopup(EventParent.get());
}

void OnStartTrigger::Action_ClickStartEvent() {
    // activeMessageBox stays set after a yes, so the marker ignores cars until OnEnable clears it.
    reciveEvent = true;
    if (CarPlayer* car = Car()) car->SetCarRigi(false);
    On_EventPanelActive.Raise(true);
}

void OnStartTrigger::Action_ClickCancelEvent() {
    reciveEvent = false;
    activeMessageBox = false;
    if (CarPlayer* car = Car()) car->SetCarRigi(false);
    DelayTrigger();
}

void OnStartTrigger::DelayTrigger() {
    // The latest delay counts: an earlier one must not wake the marker sooner.
    CancelInvoke("TrigerEnable");
    // With the default 15, a delay asked for at 0 s and again at 10 s wakes the marker at 25 s.
    Invoke("TrigerEnable", cancelEventDelaySecond, &OnStartTrigger::TrigerEnable);
}

void OnStartTrigger::Update() {
    if (!startTrigger || start || !reciveEvent) return;
    // Set before the raise, so the start is announced once per enable although reciveEvent stays
    // true.
    start = true;
    EventTypes* event = eventTypes.get();
    if (!event) return;
    startTrigger.Raise(event->gameMode);
    event->EventStart();
}

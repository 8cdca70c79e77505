/*
 * Moves the visible running gear to follow reference points and drives the drivetrain overlay. The
 * per-frame methods only copy positions, aim parts and scale the spring, so they follow the wheels
 * and apply no forces; a part whose reference is missing is left alone. MechanicViews listens for
 * a CarHelper's setting change, shows the matching objects and hides them again by a timer.
 */
#include "game/vehicle/MechanicSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "game/flow/CarHelper.h"

using namespace engine;
using Vardo::DifferantialType;
using Vardo::DriveType;

namespace {

// The distance check also covers two points that coincide, where the part keeps its last rotation.
void Aim(Transform* t, Transform* at) {
    // Looking along a zero line has no direction.
    if (t && at && Vector3::Distance(t->position(), at->position()) > 1e-5f) t->LookAt(*at);
}

void Show(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace

void MechanicSystem::Update() {
    Aim(MCHDisk.FrontLeft_Disk.get(), MCWheels.FrontLeft.get());
    Aim(MCHDisk.FrontRight_Disk.get(), MCWheels.FrontRight.get());
    if (stabilizers && StabilizersFollowPoint) stabilizers->SetPosition(StabilizersFollowPoint->position());
    if (stabilizersPiston && stabilizersPistonFixedPoint)
        stabilizersPiston->SetPosition(stabilizersPistonFixedPoint->position());
}

void MechanicSuspension::Start() {
    if (startPoint) transform()->SetPosition(startPoint->position());
}

void MechanicSuspension::LateUpdate() {
    if (!point) return;
    Aim(transform(), point.get());
    if (downPoint) downPoint->transform()->SetPosition(point->position());
    // Only z is stretched: with a distance of 0.4 and a sense of 2.5 the scale is 1.
    if (springMesh)
        springMesh->SetLocalScale({1, 1, Vector3::Distance(point->position(), springMesh->position()) * sense});
}

void MechanicShaft::LateUpdate() {
    if (!fixedShaftPin) return;
    Aim(transform(), fixedShaftPin.get());
    if (fixedPoint) transform()->SetPosition(fixedPoint->position());
    if (inShaft) inShaft->transform()->SetPosition(fixedShaftPin->position());
}

void MechanicFixedPipe::LateUpdate() {
    if (!fixedPoint) return;
    Aim(transform(), fixedPoint.get());
    if (piston) piston->transform()->SetPosition(fixedPoint->position());
}

void MechanicViews::OnEnable() {
    Listen(CarHelper::onChangeMechanicSetting, [this](CarHelper* h) { Show(h); });
}

void MechanicViews::Show(CarHelper* h) {
    InvokeOff();
    // A timer left from an earlier change would otherwise hide the new display too soon.
    CancelInvoke("InvokeOff");
    if (!h) return;
    // A drive type that is neither RWD nor FWD turns on both ends. With RWD and LOCK, front is
    // false, so just RWD_Drive and RWD_Lock appear.
    const bool front = h->DriveType != DriveType::RWD, rear = h->DriveType != DriveType::FWD;
    const bool locked = h->DifferantialType == DifferantialType::LOCK;
    ::Show(FWD_Drive.get(), front);
    ::Show(RWD_Drive.get(), rear);
    ::Show(FWD_Lock.get(), locked && front);
    ::Show(RWD_Lock.get(), locked && rear);
    ::Show(FWD_UnLock.get(), !locked && front);
    ::Show(RWD_UnLock.get(), !locked && rear);
    Invoke("InvokeOff", kShowSeconds, &MechanicViews::InvokeOff);
}

void MechanicViews::InvokeOff() {
    for (GameObject* g : {FWD_Drive.get(), RWD_Drive.get(), FWD_Lock.get(), RWD_Lock.get(), FWD_UnLock.get(),
                          RWD_UnLock.get()})
        ::Show(g, false);
}

void MechanicLockControl::OnPress(bool isPressed) {
    for (const Ref<UISprite>& s : ColoredItems)
        if (s) s->SetAlpha(isPressed ? 0.25f : 1);
    // The colliders are off while the button is held, and release turns them on whatever their
    // state was before.
    for (const Ref<UICollider>& c : ItemsCollider)
        if (c) c->SetEnabled(!isPressed);
}

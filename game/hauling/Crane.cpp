/*
 * Runs a winch whose cable is a spring joint between the car and an anchor point, along with the
 * markers and buttons that steer it. The two buttons raise static events that Crane hears: search
 * switches the trigger sphere, which finds points and has them create their markers, and pull sets
 * status. A tap on a marker goes through CraneHud and CraneConnectPoint::On_Click to
 * Crane::Connect, and from then on Crane::Update measures, draws, reels in or drops the cable.
 * connectObj is the shared state that tells whether a cable is out.
 */
#include "game/hauling/Crane.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

// ---- Crane

void Crane::OnEnable() {
    Listen(ToggleCraneSearch::ToggleCraneSearch_OnClick, [this](bool on) { Search(on); });
    Listen(ToggleCranePull::ToggleCranePull_OnClick, [this](bool on) { PullStatus(on); });
}

void Crane::Start() {
    if (!craneObject) craneObject = gameObject();
    if (SpringJoint* joint = springJoint.get()) {
        joint->SetAutoConfigureConnectedAnchor(false);
        // The joint takes its anchor in the body's local space, so the winch's world position is
        // converted.
        if (Rigidbody* body = joint->GetComponent<Rigidbody>())
            joint->SetAnchor(body->transform()->InverseTransformPoint(WinchPosition()));
        joint->SetSpring(0);
        joint->SetDamper(0);
        joint->SetEnabled(false);
    }
    if (!sphereCollider) sphereCollider = GetComponent<SphereCollider>();
    if (SphereCollider* sphere = sphereCollider.get()) {
        sphere->SetRadius(float(MaxDistance));
        sphere->SetIsTrigger(true);
        sphere->SetEnabled(searchPoint);
    }
}

Vector3 Crane::WinchPosition() const {
    return craneObject ? craneObject->transform()->position() : transform()->position();
}

void Crane::Search(bool on) {
    searchPoint = on;
    if (!on) {
        Disconnect();
        DrawLine(false);
    }
    if (sphereCollider) sphereCollider->SetEnabled(on);
    if (!on) {
        // Copied first: a marker going away may touch the list.
        auto points = craneConnectPoints;
        craneConnectPoints.clear();
        for (auto& p : points)
            if (p) p->Status(false);
    }
}

void Crane::OnTriggerStay(Collider& other) {
    if (!searchPoint || !other.CompareTag("CranePoint")) return;
    auto* point = other.GetComponentInParent<CraneConnectPoint>();
    if (!point) return;
    // This runs again and again while a point stays in the sphere, so a point already listed is
    // passed over.
    for (auto& p : craneConnectPoints)
        if (p.get() == point) return;
    Rigidbody* body = GetComponentInParent<Rigidbody>();
    point->Status(true, body ? body->gameObject() : gameObject());
    craneConnectPoints.emplace_back(point);
}

void Crane::Connect(CraneConnectPoint* ConnectObj) {
    if (!ConnectObj) return;
    status = false;
    const Vector3 at = ConnectObj->transform()->position();
    if (SpringJoint* joint = springJoint.get()) {
        joint->SetSpring(0);
        // The joint's free length starts at the present distance, so hooking on does not pull the
        // car by itself; Update gives the spring its strength afterwards.
        joint->SetMaxDistance(Vector3::Distance(at, WinchPosition()));
        joint->SetConnectedAnchor(at);
        joint->SetEnabled(true);
    }
    connectObj = ConnectObj;
    distance = Vector3::Distance(at, WinchPosition());
    DrawLine(true);
    // Shows the pull button in its off state without raising its event, which is why status is
    // cleared at the top.
    if (ToggleCranePull::Instance) ToggleCranePull::Instance->SetStatus(true);
}

void Crane::Disconnect() {
    connectObj = nullptr;
    status = false;
    if (SpringJoint* joint = springJoint.get()) {
        joint->SetSpring(0);
        joint->SetDamper(0);
        joint->SetEnabled(false);
    }
    DrawLine(false);
    if (ToggleCranePull::Instance) ToggleCranePull::Instance->SetStatus(false);
}

void Crane::PullStatus(bool on) {
    status = on;
    // Reeling starts from the present distance, not from the length at hooking. Hooked at 12 m and
    // driven up to 9 m, the cable would otherwise spend 1.5 s at 2 m/s taking up slack before it
    // pulled.
    if (on && connectObj && springJoint)
        springJoint->SetMaxDistance(Vector3::Distance(connectObj->transform()->position(), WinchPosition()));
}

void Crane::DrawLine(bool active) {
    // Only records the wish; Update shows the line when a point is hooked as well.
    rendererEnable = active;
}

void Crane::Forget(CraneConnectPoint* point) {
    if (connectObj.get() == point) Disconnect();
    std::erase_if(craneConnectPoints, [point](const Ref<CraneConnectPoint>& p) { return !p || p.get() == point; });
}

void Crane::Update() {
    CraneConnectPoint* point = connectObj.get();
    if (LineRenderer* line = lineRenderer.get()) {
        line->SetEnabled(rendererEnable && point);
        if (point) {
            line->SetPositionCount(2);
            line->SetPosition(0, WinchPosition());
            line->SetPosition(1, point->transform()->position());
        }
    }
    SpringJoint* joint = springJoint.get();
    if (point) {
        distance = Vector3::Distance(WinchPosition(), point->transform()->position());
        point->SetDistance(distance);
        if (joint) {
            joint->SetSpring(pullPower);
            joint->SetDamper(kDamper);
        }
    } else if (joint) {
        joint->SetSpring(0);
        joint->SetDamper(0);
    }
    // With the default values the sphere reaches 15 m and the cable holds to 17 m, so a point
    // hooked at the very edge is not dropped at once.
    if (point && distance > float(MaxDistance) + kSlack) {
        point->Disconnect();
        Disconnect();
        return;
    }
    // At 2 m/s a frame of 0.02 s shortens the cable by 0.04 m; the length stops at zero instead of
    // turning negative.
    if (status && joint) joint->SetMaxDistance(std::max(0.0f, joint->maxDistance() - pullSpeed * Time::deltaTime()));
}

// ---- CraneConnectPoint

Crane* CraneConnectPoint::crane() const {
    GameObject* car = activeCar.get();
    return car ? car->GetComponentInChildren<Crane>() : nullptr;
}

void CraneConnectPoint::Status(bool status, GameObject* car) {
    if (!status) {
        if (GameObject* hud = guiHud.get()) Destroy(hud);
        guiHud = nullptr;
        return;
    }
    // The car is noted before the check for a marker, so a point that already has one still
    // follows the newest car.
    activeCar = car;
    if (guiHud || !hudObj) return;
    // Under the UI root, beside the UI camera.
    UIRoot* root = UIRoot::First();
    Transform* parent = root ? root->transform() : nullptr;
    if (Camera* ui = UICamera::FindCameraForLayer(LayerMask::NameToLayer("UI")))
        if (Transform* p = ui->transform()->parent()) parent = p;
    GameObject* hud = Instantiate(*hudObj, parent);
    hud->transform()->SetLocalPosition(Vector3::zero());
    hud->transform()->SetLocalScale(Vector3::one());
    if (auto* marker = hud->GetComponent<CraneHud>()) {
        marker->target = transform();
        marker->point = this;
    }
    guiHud = hud;
}

void CraneConnectPoint::SetDistance(float d) {
    if (GameObject* hud = guiHud.get())
        if (auto* marker = hud->GetComponent<CraneHud>())
            if (marker->distanceLB) marker->distanceLB->SetText(NumberFormat::Format(d, "0.0") + "m");
}

void CraneConnectPoint::Disconnect() {
    if (GameObject* hud = guiHud.get())
        if (auto* marker = hud->GetComponent<CraneHud>()) marker->Disconnect();
}

void CraneConnectPoint::On_Click() {
    Crane* c = crane();
    if (!c) return;
    if (c->connectObj.get() == this) {
        c->Disconnect();
        Disconnect();
        return;
    }
    // Only the old point's marker is reset here; Connect overwrites the joint and connectObj, so
    // the cable moves over without being released first.
    if (CraneConnectPoint* other = c->connectObj.get()) other->Disconnect();
    c->Connect(this);
    if (GameObject* hud = guiHud.get())
        if (auto* marker = hud->GetComponent<CraneHud>()) marker->Connect();
}

void CraneConnectPoint::OnTriggerExit(Collider& other) {
    if (!other.CompareTag("WinchCollider") || !activeCar) return;
    if (Crane* c = crane()) c->Forget(this);
    Status(false);
}

void CraneConnectPoint::OnDestroy() {
    if (GameObject* hud = guiHud.get()) Destroy(hud);
}

// ---- CraneHud

void CraneHud::OnEnable() {
    UiCam = UICamera::FindCameraForLayer(gameObject()->layer);
    if (distanceLB) distanceLB->SetText("");
    UIRoot* root = GetComponentInParent<UIRoot>();
    const float h = root ? float(root->activeHeight()) : 720.0f;
    const float w = h * float(Screen::width()) / float(std::max(1, Screen::height()));
    // In UI units: on a 1920 by 1080 screen with an active height of 720, w is 1280 and maxX is
    // 630, which holds the marker's centre 10 units inside the side edges.
    maxX = w / 2 - 10;
    maxY = std::fabs(-h / 2) + 10;
}

void CraneHud::LateUpdate() {
    Camera* cam = Camera::main();
    if (!target || !cam) return;
    const Vector3 sp = cam->WorldToScreenPoint(target->position());
    // A point behind the camera still yields screen coordinates, so its depth decides whether the
    // icon shows.
    const bool behind = sp.z < 0;
    if (sprite) sprite->SetEnabled(!behind);
    if (behind && distanceLB) distanceLB->SetText("");
    UIRoot* root = GetComponentInParent<UIRoot>();
    const float sw = float(std::max(1, Screen::width())), sh = float(std::max(1, Screen::height()));
    const float h = root ? float(root->activeHeight()) : sh;
    _s = h / sh;
    // Pixels counted from the screen's centre become UI units. With 1920 by 1080 pixels and an
    // active height of 720, _s is 2/3: sp.x = 1440 gives 320, while sp.x = 1920 gives 640 and is
    // held at 630.
    const float x = (sp.x - sw / 2) * _s, y = (sp.y - sh / 2) * _s;
    transform()->SetLocalPosition({std::clamp(x, -maxX, maxX), std::clamp(y, -maxY, maxY), 0});
}

void CraneHud::Connect() {
    if (sprite) sprite->color = Color(1, 1, 1, 128 / 255.0f);
}

void CraneHud::Disconnect() {
    if (sprite) sprite->color = Color(1, 1, 1, 1);
    if (distanceLB) distanceLB->SetText("");
}

void CraneHud::OnClick() {
    if (point) point->On_Click();
}

// ---- buttons

void ToggleCraneSearch::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) { TakeCar(car); });
    TakeCar(SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr);
}

void ToggleCraneSearch::TakeCar(GameObject* car) {
    if (Body) Body->SetActive(car && car->GetComponentInChildren<Crane>());
    // A search left on is switched off for the new car through OnClick, so the colour and the
    // listeners change with the flag.
    if (toggle) OnClick();
}

void ToggleCraneSearch::OnClick() {
    toggle = !toggle;
    if (ColoredItem) ColoredItem->color = Color(toggle ? OnColor : OffColor);
    ToggleCraneSearch_OnClick.Raise(toggle);
}

void ToggleCranePull::Start() {
    SetStatus(false);
}

void ToggleCranePull::OnClick() {
    toggle = !toggle;
    if (ColoredItem) ColoredItem->color = Color(toggle ? OnColor : OffColor);
    if (UITweener* anim = RunAnm.get()) {
        anim->SetEnabled(toggle);
        if (!toggle) anim->ResetToBeginning();
    }
    ToggleCranePull_OnClick.Raise(toggle);
}

// Puts the button back to off without raising the event: Crane calls this from Connect and
// Disconnect and has already cleared its own status.
void ToggleCranePull::SetStatus(bool status) {
    if (Body) Body->SetActive(status);
    if (auto* c = GetComponent<UICollider>()) c->SetEnabled(status);
    if (UITweener* anim = RunAnm.get()) anim->SetEnabled(false);
    if (ColoredItem) ColoredItem->color = Color(OffColor);
    toggle = false;
}

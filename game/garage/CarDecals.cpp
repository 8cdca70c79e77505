/*
 * Carries the editor's button, slider and camera input to the decal painters on the car. A clicked
 * BrushSprite raises OnClickBrush, and the connector on a garage car copies the texture to its
 * normal and mirrored painters; colour, size and angle reach the same pair through
 * PaintV2Control::PAINT. Shooting sets a flag that PaintV2Control::Update turns into one tap of
 * ShootCamera's HitScreenPainter, whose painter list Bind fills. Connector finds the tools through
 * CarObject, so until Bind has run, settings made on the page reach no painter.
 */
#include "game/garage/CarDecals.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Texture.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/UICamera.h"
#include "game/data/Sfx.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/CarDecalsV2.h"
#include "game/garage/CarPaint.h"
#include "game/garage/ToogleGroupButton.h"

using namespace engine;

namespace {

const Color kPressed = Color::red();

void Play(Vardo::Sfx s) {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(s);
}

void Show(GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

// Null while there is no editor or no bound car, so callers check the result before using it.
PaintV2DecalBodyConnect* CarConnector() {
    return PaintV2Control::PAINT ? PaintV2Control::PAINT->Connector() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- BrushSprite

void BrushSprite::OnEnable() {
    // The resting colour is read from the sprite itself, for OnClick to put back after the red
    // flash.
    if (rectSprite) normColor = rectSprite->color;
}

void BrushSprite::OnClick() {
    Play(Vardo::Sfx::BUTTON2);
    if (rectSprite) rectSprite->color = kPressed;
    // The brush is chosen only when the delay ends, which leaves the red frame visible for a
    // quarter of a second.
    Invoke("Raise", kClickDelay, [this] {
        if (rectSprite) rectSprite->color = normColor;
        OnClickBrush.Raise(this);
    });
}

// ---------------------------------------------------------------- PaintV2DecalBodyConnect

DecalPainter* PaintV2DecalBodyConnect::Painter() const {
    return PaintObj ? PaintObj->GetComponent<DecalPainter>() : nullptr;
}

// The setters write to this painter without asking whether SetMirror has it shown, so both
// painters carry the same colour, size and angle.
DecalPainter* PaintV2DecalBodyConnect::MirrorPainter() const {
    return MirrorObj ? MirrorObj->GetComponent<DecalPainter>() : nullptr;
}

PaintableTexture* PaintV2DecalBodyConnect::Paintable() const {
    return meshCollider ? meshCollider->gameObject()->GetComponentInParent<PaintableTexture>() : nullptr;
}

void PaintV2DecalBodyConnect::OnEnable() {
    // The spawner tells the car what scene it is in after the car is enabled, so the check is made per
    // brush: only a garage car takes brushes.
    Listen(BrushSprite::OnClickBrush, [this](BrushSprite* b) {
        auto* player = GetComponentInParent<CarPlayer>();
        if (player && player->GAME_TYPE == Vardo::GAME_TYPE::GARAGE) OnBrush(b);
    });
}

void PaintV2DecalBodyConnect::OnBrush(BrushSprite* brush) {
    if (!brush) return;
    LastBrush = brush;
    // A brush without isColor resets the tint to opaque white, so a colour picked for an earlier
    // brush does not carry over to it.
    if (!brush->isColor) SetDecalColor(Color32(255, 255, 255, 255));
    for (DecalPainter* p : {Painter(), MirrorPainter()})
        if (p) p->texture = brush->brushTexture;
    if (DecalPainter* m = MirrorPainter()) m->flipMirrored = brush->isMirror;
}

void PaintV2DecalBodyConnect::OpenDecalMode() {
    Show(PaintObj.get(), true);
    // The body turns kinematic before the mesh collider goes on, because that collider needs a
    // kinematic body; OpenNormMode undoes the two in the opposite order.
    if (carRigid) carRigid->SetIsKinematic(true);
    if (boxCollider) boxCollider->SetEnabled(true);
    if (meshCollider) meshCollider->SetEnabled(true);
    // These colliders and the shot colliders take turns: one set is off while the other is on.
    Show(closedColliders.get(), false);
}

void PaintV2DecalBodyConnect::OpenNormMode() {
    Show(PaintObj.get(), true);
    // The shot colliders go before the body moves again: a mesh collider only rides a kinematic body.
    if (boxCollider) boxCollider->SetEnabled(false);
    if (meshCollider) meshCollider->SetEnabled(false);
    if (carRigid) carRigid->SetIsKinematic(false);
    Show(closedColliders.get(), true);
}

void PaintV2DecalBodyConnect::SetDecalColor(const Color32& color) {
    for (DecalPainter* p : {Painter(), MirrorPainter()})
        if (p) p->color = color;
}

void PaintV2DecalBodyConnect::SetDecalSize(float size) {
    // Only the first two axes follow the size; the third stays at 5, so size 0.5 gives a scale of
    // 0.5, 0.5, 5.
    for (DecalPainter* p : {Painter(), MirrorPainter()})
        if (p) p->scale = {size, size, 5};
}

void PaintV2DecalBodyConnect::SetDecalAngle(float angle) {
    for (DecalPainter* p : {Painter(), MirrorPainter()})
        if (p) p->angle = angle;
}

void PaintV2DecalBodyConnect::SetMirror(bool on) { Show(MirrorObj.get(), on); }

void PaintV2DecalBodyConnect::ClearSave() {
    if (PaintableTexture* p = Paintable()) p->Clear(nullptr, Color::clear());
}

// ---------------------------------------------------------------- PaintV2Control

PaintV2DecalBodyConnect* PaintV2Control::Connector() const {
    return CarObject ? CarObject->GetComponentInChildren<PaintV2DecalBodyConnect>(true) : nullptr;
}

void PaintV2Control::OnEnable() {
    Listen(SceneCarLoader::Event_OnReadyCar, [this](GameObject* car) { Bind(car); });
    // Covers an editor enabled after the car was announced. If the announcement still follows, the
    // second Bind does no harm, as it rebuilds the painter list from empty.
    if (SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR) Bind(SceneCarLoader::Instance->LOADED_CAR.get());
}

void PaintV2Control::Bind(GameObject* car) {
    // Set ahead of the early return, so colour, size and angle still find the car when there is no
    // screen painter.
    CarObject = car;
    auto* screen = ShootCamera ? ShootCamera->GetComponent<HitScreenPainter>() : nullptr;
    if (!screen) return;
    // Emptied first, or the painters of the previous car would stay in the list beside the new
    // ones.
    screen->painters.clear();
    if (PaintV2DecalBodyConnect* c = Connector())
        for (DecalPainter* p : {c->Painter(), c->MirrorPainter()})
            if (p) screen->painters.emplace_back(p);
}

void PaintV2Control::Update() {
    if (!ShootPress) return;
    // The flag is used up before the tap, so one press gives one shot, and several presses between
    // two updates also give just one.
    ShootPress = false;
    auto* screen = ShootCamera ? ShootCamera->GetComponent<HitScreenPainter>() : nullptr;
    // Aims at the middle of the camera picture: at 1920 by 1080 pixels the tap lands on 960, 540.
    if (screen) screen->Tap({float(ShootCamera->pixelWidth()) / 2, float(ShootCamera->pixelHeight()) / 2});
}

void PaintV2Control::OpenDecalPanel() {
    if (CameraRig && CarObject)
        CameraRig->SetPositionAndRotation(CarObject->transform()->position(), CarObject->transform()->rotation());
    if (PaintV2DecalBodyConnect* c = Connector()) c->OpenDecalMode();
}

void PaintV2Control::CloseDecalPanel() {
    if (PaintV2DecalBodyConnect* c = Connector()) c->OpenNormMode();
}

void PaintV2Control::ClickClear() {
    if (PaintV2DecalBodyConnect* c = Connector()) c->ClearSave();
}

void PaintV2Control::SetDecalColor(const Color32& color) {
    if (PaintV2DecalBodyConnect* c = Connector()) c->SetDecalColor(color);
    // Coloured outside the connector check, so the page shows the choice even while no car is
    // bound.
    if (ColorSelectRect) ColorSelectRect->color = color;
    // The projector stamp on the same page tints with the same colour.
    if (CarDecalsV2::Instance) CarDecalsV2::Instance->SetBrushColor(color);
}

// ---------------------------------------------------------------- CarDecalsMain

GameObject* CarDecalsMain::GridOf(Vardo::DecalButtonType type) const {
    switch (type) {
        case Vardo::DecalButtonType::BASIC: return BasicGrid.get();
        case Vardo::DecalButtonType::DECAL1: return Decals_1_Grid.get();
        case Vardo::DecalButtonType::DECAL2: return Decals_2_Grid.get();
        case Vardo::DecalButtonType::FLAGS: return FlagsGrid.get();
        case Vardo::DecalButtonType::ANIMALS: return AnimalsGrid.get();
        case Vardo::DecalButtonType::ALPHABET: return AlphabetGrid.get();
    }
    // Reached by a value outside the six categories; ShowGrid and the first-brush choice in
    // ClickDecal both accept the null.
    return nullptr;
}

void CarDecalsMain::OnEnable() {
    Listen(ToogleGroupButton::ClickDecal, [this](Vardo::DecalButtonType t) { ClickDecal(t); });
}

void CarDecalsMain::HideAll() {
    for (auto* g : {BasicGrid.get(), Decals_1_Grid.get(), Decals_2_Grid.get(), FlagsGrid.get(), AnimalsGrid.get(),
                    AlphabetGrid.get()})
        Show(g, false);
    // The colour pages close together with the grids, so a category click also leaves the colour
    // selection. ColorButton is not touched here; ClickDecal decides about it per category.
    Show(CustomColorPanel.get(), false);
    Show(ColorGrid.get(), false);
}

void CarDecalsMain::ShowGrid(GameObject* grid) {
    if (!grid) return;
    auto* layout = grid->GetComponent<UIGrid>();
    // Laid out at once, without gliding into place.
    bool smooth = layout && layout->animateSmoothly;
    if (layout) layout->animateSmoothly = false;
    grid->SetActive(true);
    if (layout) {
        layout->Reposition();
        // Puts the grid's own setting back, so only this one layout skips the animation.
        layout->animateSmoothly = smooth;
    }
}

void CarDecalsMain::ColorFromButton() {
    auto* sprite = ColorButton ? ColorButton->GetComponent<UIWidget>() : nullptr;
    if (sprite && PaintV2Control::PAINT) PaintV2Control::PAINT->SetDecalColor(sprite->color);
}

void CarDecalsMain::ClickDecal(Vardo::DecalButtonType type) {
    using T = Vardo::DecalButtonType;
    Play(Vardo::Sfx::BUTTON2);
    HideAll();
    GameObject* grid = GridOf(type);
    ShowGrid(grid);
    // LastButtonType begins as BASIC, so a first click on BASIC counts as no change: its grid
    // opens, but neither tint nor brush is set.
    const bool changed = type != LastButtonType;
    auto chooseFirst = [grid] {
        auto brushes = grid ? grid->GetComponentsInChildren<BrushSprite>() : std::vector<BrushSprite*>{};
        // Raises the event directly instead of going through BrushSprite::OnClick, so the first
        // brush is taken without a second sound, a flash or the delay.
        if (!brushes.empty()) BrushSprite::OnClickBrush.Raise(brushes.front());
    };
    switch (type) {
        case T::BASIC:
        case T::DECAL1:
            if (changed) {
                Show(ColorButton.get(), true);
                // The tint goes first here, so the brush has the last word: one with isColor keeps
                // the tint, one without it resets the tint to white in OnBrush.
                ColorFromButton();
                chooseFirst();
            }
            break;
        case T::ALPHABET:
            if (changed) {
                Show(ColorButton.get(), true);
                // The reverse of the order above: with the tint applied after the brush, letters
                // take the button's colour whatever their isColor says.
                chooseFirst();
                ColorFromButton();
            }
            break;
        case T::DECAL2:
        case T::FLAGS:
        case T::ANIMALS:
            // Runs on a repeated click too, while the brush choice below waits for a real change
            // of category.
            Show(ColorButton.get(), false);
            if (changed) chooseFirst();
            break;
    }
    // Stored last because the comparison above needs the old value; CloseColorSelect reads it to
    // find the grid to reopen.
    LastButtonType = type;
}

void CarDecalsMain::ClickColorSelect() {
    Play(Vardo::Sfx::BUTTON2);
    for (auto* g : {BasicGrid.get(), Decals_1_Grid.get(), Decals_2_Grid.get(), FlagsGrid.get(), AnimalsGrid.get(),
                    AlphabetGrid.get()})
        Show(g, false);
    // LastButtonType stays as it is while the colour page is open, which lets CloseColorSelect
    // return to the same category.
    Show(CustomColorPanel.get(), true);
    Show(ColorGrid.get(), true);
}

void CarDecalsMain::CloseColorSelect() {
    Play(Vardo::Sfx::SAVE);
    Show(CustomColorPanel.get(), false);
    Show(ColorGrid.get(), false);
    // Only the grid comes back; no brush event is raised, so the chosen brush and the new tint
    // stay in force.
    ShowGrid(GridOf(LastButtonType));
}

// ---------------------------------------------------------------- colours

void BrushColorItem::Awake() {
    if (rect) normColor = rect->color;
    if (ColorSprite) ColorSprite->color = brushColor;
}

void BrushColorItem::OnClick() {
    Play(Vardo::Sfx::BUTTON2);
    if (rect) rect->color = kPressed;
    Invoke("Choose", BrushSprite::kClickDelay, [this] {
        if (rect) rect->color = normColor;
        // The colour is applied before the page closes, and both wait for the delay so that the
        // red frame is seen first.
        if (PaintV2Control::PAINT) PaintV2Control::PAINT->SetDecalColor(brushColor);
        if (CarDecalsMain::Instance) CarDecalsMain::Instance->CloseColorSelect();
    });
}

Color BrushColorSelect::CurrentColor() const {
    float s = 0, v = 0;
    // One slider sets saturation and value together through the paint panel's conversion. A
    // missing shade slider counts as 0.5 and a missing hue slider as 0.
    CarPaintPanel::ShadeToSaturationValue(SSlider ? SSlider->value() : 0.5f, s, v);
    return Color::HSVToRGB(HSlider ? HSlider->value() : 0, s, v);
}

void BrushColorSelect::ChangeColor() {
    if (ColorView) ColorView->color = CurrentColor();
}

BrushColorItem* BrushColorSelect::AddColor() {
    if (!ColorItemPref || !GridParent) return nullptr;
    BrushColorItem* item = ColorItemPref(GridParent.get());
    if (!item) return nullptr;
    item->brushColor = CurrentColor();
    // If the swatch's Awake ran while it was being created, it painted the sprite with the default
    // brushColor, so the sprite is coloured again here.
    if (item->ColorSprite) item->ColorSprite->color = item->brushColor;
    if (auto* grid = GridParent->GetComponent<UIGrid>()) grid->Reposition();
    return item;
}

// ---------------------------------------------------------------- mirror, angle, size, shoot

void BrushMirrorTogleButton::OnEnable() {
    isMirror = false;
    if (togleSprite) togleSprite->color = Color::white();
}

void BrushMirrorTogleButton::OnClick() {
    Play(Vardo::Sfx::BUTTON2);
    isMirror = !isMirror;
    if (togleSprite) togleSprite->color = isMirror ? Color::red() : Color::white();
    if (PaintV2DecalBodyConnect* c = CarConnector()) c->SetMirror(isMirror);
}

void PaintV2AngleSlider::OnChange() {
    // With the default range a slider at 0.5 gives 0 + 0.5 x 360 = 180 degrees; a missing slider
    // gives minVal.
    xvalue = minVal + (slider ? slider->value() : 0) * maxVal;
    if (PaintV2DecalBodyConnect* c = CarConnector()) c->SetDecalAngle(xvalue);
    if (valLB) valLB->SetText(NumberFormat::General(xvalue));
}

void PaintV2ResizeSlider::OnChange() {
    xvalue = minVal + (slider ? slider->value() : 0) * maxVal;
    if (PaintV2DecalBodyConnect* c = CarConnector()) c->SetDecalSize(xvalue);
    // The label shows the size plus one: slider 0.5 gives 0.1 + 0.5 x 0.9 = 0.55 for the painters
    // and 1.55 on the label.
    if (valLB) valLB->SetText(NumberFormat::Format(xvalue + 1, "0.00"));
}

void PaintV2ShootButton::OnClick() {
    Show(ShootCursor.get(), false);
    if (widget) widget->color = pressColor;
    Play(Vardo::Sfx::BUTTON2);
    // Only a request: PaintV2Control::Update makes the shot, while the cursor stays hidden until
    // Release.
    if (PaintV2Control::PAINT) PaintV2Control::PAINT->ShootPress = true;
    Invoke("Release", kPressTime, [this] {
        if (widget) widget->color = normColor;
        Show(ShootCursor.get(), true);
    });
}

// ---------------------------------------------------------------- PaintCamera

void PaintCamera::OnEnable() {
    // Decided anew at the start of each drag, so one that begins on another object switches the
    // camera control off.
    Listen(UICamera::onDragStart(), [this](GameObject* g) { en = g && g->name == "MainGUI"; });
}

void PaintCamera::Rotate(Vector2 d, float t, float speedScale) {
    if (!center) return;
    // The turn about the vertical is applied first, because the last line reads it back from the
    // transform and keeps it.
    center->Rotate(Vector3(0, d.x * t * xRotateSpeed * speedScale * xRotateInverse1, 0), Space::Self);
    currentRotateY -= d.y * t * yRotateSpeed * speedScale * yRotateInverse1;
    // The tilt is summed in its own field and clamped there, from -10 to 60 by default. A drag of
    // 10 at t 0.02 and speed 12 lowers it by 2.4 degrees.
    currentRotateY = std::clamp(currentRotateY, yRotateLimitMin, yRotateLimitMax);
    center->SetLocalEulerAngles({currentRotateY, center->localEulerAngles().y, 0});
}

void PaintCamera::Zoom(float difference, float t) {
    // Fingers spreading by 20 give a difference of -20; at t 0.02 and the default speed 2 that
    // adds 0.2, and the camera goes from local z -5 to -4.8, closer to the pivot.
    currentZoom += difference * t * ZoomSpeed * -0.25f * zoomInverse1;
    currentZoom = std::clamp(currentZoom, -ZoomDistance, ZoomDistance);
    if (camera) {
        Transform* c = camera->transform();
        Vector3 p = c->localPosition();
        // Zoom is an offset from -5, so the default ZoomDistance of 3 keeps the camera between -8
        // and -2.
        c->SetLocalPosition({p.x, p.y, currentZoom - 5});
    }
}

void PaintCamera::Move(Vector2 d, float t) {
    if (!center || !camera) return;
    Transform* c = camera->transform();
    // The step follows the camera's own right and up axes, so the drag matches the picture from
    // whatever side the car is seen.
    Vector3 step = c->right() * (d.x * xMoveInverse1 * xMoveSpeed * t) + c->up() * (d.y * yMoveInverse1 * yMoveSpeed * t);
    center->SetPosition(center->position() + step);
    Vector3 l = center->localPosition();
    // The step is made in world space and then limited in the pivot's local space. The names cross
    // over: currentMoveZ and zMoveLimit belong to local x, currentMoveX and xMoveLimit to local z.
    currentMoveZ = std::clamp(l.x, -zMoveLimit, zMoveLimit);
    currentMoveY = std::clamp(l.y, -yMoveLimit, yMoveLimit);
    currentMoveX = std::clamp(l.z, -xMoveLimit, xMoveLimit);
    center->SetLocalPosition({currentMoveZ, currentMoveY, currentMoveX});
}

void PaintCamera::LateUpdate() {
    // The signs are worked out again on every pass, so a switched inverse flag counts at once;
    // true gives +1, false -1.
    xRotateInverse1 = xRotateInverse ? 1.0f : -1.0f;
    yRotateInverse1 = yRotateInverse ? 1.0f : -1.0f;
    xMoveInverse1 = xMoveInverse ? 1.0f : -1.0f;
    yMoveInverse1 = yMoveInverse ? 1.0f : -1.0f;
    zoomInverse1 = zoomInverse ? 1.0f : -1.0f;
    const float t = Time::deltaTime();
    std::vector<Touch> fingers;
    // Touches made from the mouse are left out, as the mouse has its own handling further down and
    // would otherwise act as a finger.
    for (const Touch& f : Input::touches())
        if (!f.fromMouse) fingers.push_back(f);
    if (!fingers.empty()) {
        if (!en) return;
        if (fingers.size() == 1) {
            Rotate(fingers[0].deltaPosition, t);
        } else if (fingers.size() == 2) {
            const Touch &a = fingers[0], &b = fingers[1];
            // The earlier distance comes from taking each finger's last movement back: a finger
            // now at 100 that moved 10 away from one resting at 0 gives 90 before and 100 now.
            float before = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).magnitude();
            float now = (a.position - b.position).magnitude();
            Zoom(before - now, t);
            // The average of both movements pans the view, so fingers moving by +10 and -10 cancel
            // out and a pure pinch only zooms.
            Move((a.deltaPosition + b.deltaPosition) * 0.5f, t);
        }
        // Real fingers end the pass here, also when three or more are down and nothing moves, so
        // the mouse part is not run as well.
        return;
    }
    // The mouse: the wheel zooms always; a held button works the camera from where it was pressed.
    const Vector2 scroll = Input::mouseScrollDelta();
    if (scroll.y != 0) Zoom(scroll.y, t);
    const Vector3 m = Input::mousePosition();
    if (Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1)) mouseFirst = {m.x, m.y};
    if (!en) return;
    mouseLast = {m.x, m.y};
    // Measured from the press point and not from the last frame, so the camera keeps moving while
    // the pointer is held away from it, faster the farther it is.
    const Vector2 offset = mouseLast - mouseFirst;
    // The right button is asked first, so with both held the view moves and does not turn.
    if (Input::GetMouseButton(1)) {
        Move(offset * 0.05f, t);
    } else if (Input::GetMouseButton(0)) {
        Rotate(offset, t, 0.25f);
    }
    // Releasing either button ends the control, after this frame's movement; a new drag off the
    // widgets has to start it again.
    if (Input::GetMouseButtonUp(0) || Input::GetMouseButtonUp(1)) en = false;
}

/*
 * Puts a chosen picture on the loaded car's body: a clicked brush sets the picture, a projector
 * previews it, and a stamp at the projector's position and rotation writes it into the body's
 * decal texture. OnEnable takes PaintTarget from the loaded car, and without a target Paint stamps
 * nothing. ProjectorMinor keeps the second projector reflected, and Paint reads that projector's
 * transform for the second stamp. The buttons and drag handles reach the tool through
 * CarDecalsV2::Instance and leave the decal alone while it is null. SaveExitTexture reads the
 * layer back and writes it as a PNG.
 */
#include "game/garage/CarDecalsV2.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/paint/UVPaint.h"
#include "engine/render/RenderTexture.h"
#include "game/data/Sfx.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/CarDecals.h"
#include "game/garage/CarPaint.h"

using namespace engine;

namespace {

void Play(Vardo::Sfx s) {
    if (Sfx::Instance) Sfx::Instance->PlaySfx(s);
}

// Null when there is no loader, no loaded car or no MaterialList on it, so callers have to test
// the result.
MaterialList* PreviewedCar() {
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    return car ? car->GetComponentInChildren<MaterialList>(true) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- CarDecalsV2

void CarDecalsV2::OnEnable() {
    Listen(BrushSprite::OnClickBrush, [this](BrushSprite* b) { OnBrush(b); });
    if (MaterialList* list = PreviewedCar()) {
        PaintTarget = list->BODY;
        // With the car's transform as its frame, the second projector mirrors across the car's own
        // middle plane, even when the car stands turned or away from the world's origin.
        if (auto* minor = MirrorProjectorObj ? MirrorProjectorObj->GetComponent<ProjectorMinor>() : nullptr)
            minor->MirrorFrame = list->gameObject()->transform();
    }
    if (defaultBrushSprite) OnBrush(defaultBrushSprite.get());
}

// The mirror projector starts hidden, which agrees with the mirror design button starting as off.
void CarDecalsV2::Start() {
    SetBrushColor(defaultColor);
    TogleMirrorDesign(false);
}

void CarDecalsV2::OnBrush(BrushSprite* brush) {
    if (!brush) return;
    Play(Vardo::Sfx::BUTTON2);
    ActivedBrush = brush;
    brushTexture = brush->brushTexture;
    // The reflected copy is made once per brush and kept, because both the previews and Paint use
    // it.
    mirrored_ = brushTexture ? ToMirror(*brushTexture) : nullptr;
    // The main projector shows the picture; the mirror side its reflection when the decal asks for one.
    if (ProjectorMaterial) ProjectorMaterial->SetMainTexture(brushTexture);
    if (MirrorProjectorMaterial) MirrorProjectorMaterial->SetMainTexture(brush->isMirror ? mirrored_ : brushTexture);
    enColor = brush->isColor;
    if (ColorButton) ColorButton->SetActive(enColor);
    // A decal that takes no colour is previewed in white, so a tint chosen for an earlier brush
    // does not stay on it.
    if (!enColor) SetBrushColor(Color32(255, 255, 255, 255));
}

void CarDecalsV2::ShowPictures() {
    if (ProjectorMaterial) ProjectorMaterial->SetMainTexture(isMirror ? mirrored_ : brushTexture);
    if (MirrorProjectorMaterial) MirrorProjectorMaterial->SetMainTexture(isMirror ? brushTexture : mirrored_);
}

// The stored colour and the button keep the alpha they were given. Only the copy for the two
// preview materials gets kPreviewAlpha (184 of 255, about 72%), so the preview's fading never
// reaches a stamp.
void CarDecalsV2::SetBrushColor(const Color32& c) {
    activeColor = c;
    if (auto* sprite = ColorButton ? ColorButton->GetComponent<UIWidget>() : nullptr) sprite->color = c;
    // See-through, so the body shows under the preview.
    Color32 preview = c;
    preview.a = kPreviewAlpha;
    for (const MaterialPtr& m : {ProjectorMaterial, MirrorProjectorMaterial})
        if (m) m->SetColor("_Color", preview);
}

// The flag decides whether Paint makes the second stamp and the object shows its preview, so the
// two have to change together.
void CarDecalsV2::TogleMirrorDesign(bool on) {
    isMirrorDesign = on;
    if (MirrorProjectorObj) MirrorProjectorObj->SetActive(on);
}

void CarDecalsV2::OnTogleMirror(bool on) {
    isMirror = on;
    ShowPictures();
}

void CarDecalsV2::SetSize(float delta) {
    // The sum is clamped, not the step: at 1.9 a delta of 0.3 gives 2, and further growth has no
    // effect.
    if (prj) prj->orthographicSize = std::clamp(prj->orthographicSize + delta, -kSizeLimit, kSizeLimit);
}

// Adds to the local z angle and writes x and y back as they were read.
void CarDecalsV2::SetRotate(float delta) {
    if (!ProjectorObj) return;
    Transform* t = ProjectorObj->transform();
    Vector3 e = t->localEulerAngles();
    t->SetLocalEulerAngles({e.x, e.y, e.z + delta});
}

int CarDecalsV2::Paint() {
    // Body, projector object and projector are all needed; without one of them nothing is stamped
    // and the count is 0.
    if (!PaintTarget || !ProjectorObj || !prj) return 0;
    std::shared_ptr<Texture2D> texture = isMirror ? mirrored_ : brushTexture;
    UVPaintOptions o;
    o.size = prj->orthographicSize * kStampScale;
    // Without colouring the option keeps its default, and activeColor is not used.
    if (enColor) o.color = Color(activeColor);
    o.alpha = DecalBlend::DeepAlpha;
    o.strength = 0.5f;
    Transform* t = ProjectorObj->transform();
    UVPaint::Stamp(PaintTarget.get(), t->position(), t->rotation(), texture.get(), ShaderPropertyName, o);
    int stamps = 1;
    if (isMirrorDesign && MirrorProjectorObj) {
        std::shared_ptr<Texture2D> other = texture;
        // The second picture is turned from the one just stamped, not from brushTexture, so it
        // stays the opposite of the first when isMirror has already swapped in mirrored_.
        if (ActivedBrush && ActivedBrush->isMirror && texture) other = ToMirror(*texture);
        Transform* m = MirrorProjectorObj->transform();
        UVPaint::Stamp(PaintTarget.get(), m->position(), m->rotation(), other.get(), ShaderPropertyName, o);
        ++stamps;
    }
    return stamps;
}

void CarDecalsV2::NewPaint() {
    Play(Vardo::Sfx::BUTTON2);
    MaterialList* list = PreviewedCar();
    // The layer is reset before the checks below, so it is cleared even when there is no projector
    // to stamp with.
    if (list && list->BodyMat) list->BodyMat->SetTexture(ShaderPropertyName, NullTexture);
    if (!PaintTarget || !ProjectorObj || !prj) return;
    Texture2D empty(256, 256);
    UVPaintOptions o;
    o.size = prj->orthographicSize * kStampScale;
    o.alpha = DecalBlend::Alpha;
    o.strength = 0;
    Transform* t = ProjectorObj->transform();
    UVPaint::Stamp(PaintTarget.get(), t->position(), t->rotation(), &empty, ShaderPropertyName, o);
}

bool CarDecalsV2::SaveExitTexture() {
    MaterialList* list = PreviewedCar();
    bool written = false;
    // Only a RenderTexture can be read back. With any other texture, or none, the cast gives null,
    // no file is written and the result is false.
    auto* layer = list ? dynamic_cast<RenderTexture*>(list->GetDecalTexture().get()) : nullptr;
    if (layer && SceneCarLoader::Instance) {
        const std::vector<std::uint8_t> png = toTexture2D(*layer)->EncodeToPNG();
        const std::string path = Application::persistentDataPath() + "/" + SceneCarLoader::Instance->GetCarTextureName();
        // An earlier picture of the same name is replaced. If the file can't be opened, the write
        // does nothing and the stream's state reports the failure.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        written = bool(out);
        if (!written) Debug::Log("decals: the picture could not be written to " + path);
    }
    if (list) list->ReloadBodyMaterial();
    return written;
}

std::shared_ptr<Texture2D> CarDecalsV2::ToMirror(const Texture2D& texture) { return MirrorPicture(texture); }

std::shared_ptr<Texture2D> CarDecalsV2::toTexture2D(RenderTexture& renderTexture) {
    auto out = std::make_shared<Texture2D>(kExportSize, kExportSize, TextureFormat::RGBA32);
    // ReadPixels copies from the active render texture, so the layer is made active for the read
    // and the previous target is put back afterwards.
    RenderTexture* was = RenderTexture::active();
    RenderTexture::SetActive(&renderTexture);
    out->ReadPixels(0, 0, kExportSize, kExportSize, 0, 0);
    out->Apply();
    RenderTexture::SetActive(was);
    return out;
}

// ---------------------------------------------------------------- ProjectorMinor

void ProjectorMinor::Update() {
    if (!TargetProjector) return;
    Transform* main = TargetProjector.get();
    if (Projector* mine = GetComponent<Projector>())
        if (Projector* theirs = main->GetComponent<Projector>()) mine->orthographicSize = theirs->orthographicSize;
    Transform* frame = MirrorFrame.get();
    if (!frame) {
        // Reflecting across x = 0 negates x in the position and the turns about y and z, while the
        // turn about x stays. A projector at (1.2, 0.5, 3) with angles (10, 90, 20) is mirrored to
        // (-1.2, 0.5, 3) with (10, -90, -20).
        const Vector3 p = main->position(), e = main->eulerAngles();
        transform()->SetPosition({-p.x, p.y, p.z});
        transform()->SetEulerAngles({e.x, -e.y, -e.z});
        return;
    }
    // The same reflection in the frame's own axes.
    const Quaternion toFrame = Quaternion::Inverse(frame->rotation());
    const Vector3 p = frame->InverseTransformPoint(main->position()), e = (toFrame * main->rotation()).eulerAngles();
    transform()->SetPosition(frame->TransformPoint({-p.x, p.y, p.z}));
    transform()->SetRotation(frame->rotation() * Quaternion::Euler(e.x, -e.y, -e.z));
}

// ---------------------------------------------------------------- buttons and handles

void PaintButton::Start() {
    // The normal colour is read here and not at the click, so a second click while the button is
    // still red can't store red as normal.
    if (rect) normColor = rect->color;
}

void PaintButton::OnClick() {
    Play(Vardo::Sfx::BUTTON2);
    if (rect) rect->color = Color::red();
    if (CarDecalsV2::Instance) CarDecalsV2::Instance->Paint();
    Invoke("Release", 0.25f, [this] {
        if (rect) rect->color = normColor;
    });
}

void MirrorDesignTogleButton::OnEnable() {
    isMirror = false;
    if (togleSprite) togleSprite->color = Color::white();
}

void MirrorDesignTogleButton::OnClick() {
    Play(Vardo::Sfx::BUTTON2);
    isMirror = !isMirror;
    if (togleSprite) togleSprite->color = isMirror ? Color::red() : Color::white();
    if (CarDecalsV2::Instance) CarDecalsV2::Instance->TogleMirrorDesign(isMirror);
}

UIWidget* CursorHandle::Widget() const { return GetComponent<UIWidget>(); }

void CursorHandle::Start() {
    if (UIWidget* w = Widget()) color = w->color;
}

void CursorHandle::OnDragStart() {
    dragged_ = 0;
    if (UIWidget* w = Widget()) w->SetAlpha(128 / 255.0f);
}

// Apply gets the whole distance since the drag began, and each call adds to the projector's
// current value. Moves of 10, 10 and 10 pass 10, 20 and 30, so a handle held further out changes
// the projector faster.
void CursorHandle::OnDrag(Vector2 delta) {
    dragged_ += delta.y;
    Apply(dragged_);
}

void CursorHandle::OnDragEnd() {
    if (UIWidget* w = Widget()) w->SetAlpha(1);
}

void ResizeCursor::Apply(float verticalSinceStart) {
    // The factor is negative, so a positive distance shrinks the decal: a total of 100 takes 0.05
    // off the size.
    if (CarDecalsV2::Instance) CarDecalsV2::Instance->SetSize(verticalSinceStart * -0.0005f);
}

void RotateCursor::Apply(float verticalSinceStart) {
    // A total of 100 takes 0.5 off the z angle in this one call.
    if (CarDecalsV2::Instance) CarDecalsV2::Instance->SetRotate(verticalSinceStart * -0.005f);
}

/*
 * Turns taps on the screen into decals on a mesh's texture and keeps the painted layer as a PNG
 * between runs. A queued tap becomes a camera ray in Update, and its hit goes to the enabled
 * painters, which build a projection box and have the target's PaintLayer draw through it. The
 * layer's change counter ties painting to storage: LateUpdate and OnDisable save while it is above
 * zero, and a successful save or load clears it.
 */
#include "engine/paint/PaintableTexture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- PaintableTexture

Renderer* PaintableTexture::Target() const { return GetComponent<Renderer>(); }

// Looks through sharedMaterial, so asking does not give the renderer a material of its own. Null
// also when the property holds a texture that is not a PaintLayer.
std::shared_ptr<PaintLayer> PaintableTexture::CurrentLayer() const {
    Renderer* r = Target();
    MaterialPtr m = r ? r->sharedMaterial() : nullptr;
    return m ? std::dynamic_pointer_cast<PaintLayer>(m->GetTexture(textureName)) : nullptr;
}

std::shared_ptr<PaintLayer> PaintableTexture::Layer() {
    if (auto layer = CurrentLayer()) return layer;
    Renderer* r = Target();
    if (!r || !r->sharedMaterial()) return nullptr;
    // The renderer's own copy, so another car of the same model keeps its own paint.
    MaterialPtr m = r->material();
    auto layer = std::make_shared<PaintLayer>(width, height);
    if (auto* picture = dynamic_cast<Texture2D*>(m->GetTexture(textureName).get())) layer->CopyFrom(*picture);
    m->SetTexture(textureName, layer);
    return layer;
}

void PaintableTexture::Clear(const Texture2D* base, const Color& color) {
    if (auto layer = Layer()) layer->Clear(base, color);
}

std::string PaintableTexture::SavePath() const {
    return (fs::path(Application::persistentDataPath()) / "Paint" / (saveName + ".png")).string();
}

// With an empty saveName the change counter is not cleared, so after painting LateUpdate calls
// this every frame and gets the same early false.
bool PaintableTexture::Save() {
    auto layer = CurrentLayer();
    if (!layer || saveName.empty()) return false;
    const std::vector<std::uint8_t> png = layer->ToTexture2D()->EncodeToPNG();
    const fs::path path = SavePath();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Written beside and moved over, so a failed write never leaves half a picture in place of the paint.
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!out) {
            Debug::LogError("paint: cannot write " + part.string());
            fs::remove(part, ec);
            return false;
        }
    }
    fs::rename(part, path, ec);
    if (ec) {
        Debug::LogError("paint: cannot keep " + path.string() + ": " + ec.message());
        return false;
    }
    // Cleared after the rename has succeeded; the failures above return with the counter
    // untouched, so LateUpdate tries again on the next frame.
    layer->MarkSaved();
    return true;
}

bool PaintableTexture::Load() {
    if (saveName.empty()) return false;
    const std::string path = SavePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D picture(1, 1);
    if (!picture.LoadImage(bytes)) {
        Debug::LogError("paint: " + path + " is not a picture; the paint is left out (the file stays as it is)");
        return false;
    }
    // Asked for after the bytes have decoded, so a missing or unreadable file does not put a new
    // layer into the material.
    auto layer = Layer();
    if (!layer) return false;
    layer->CopyFrom(picture);
    layer->MarkSaved();
    return true;
}

void PaintableTexture::Start() { Load(); }

void PaintableTexture::LateUpdate() {
    auto layer = CurrentLayer();
    if (layer && layer->changes() > 0) Save();
}

void PaintableTexture::OnDisable() {
    auto layer = CurrentLayer();
    if (layer && layer->changes() > 0) Save();
}

// ---------------------------------------------------------------- DecalPainter

std::int64_t DecalPainter::Paint(PaintableTexture& target, const Vector3& point, const Vector3& normal,
                                 const Vector3& up) {
    auto layer = target.Layer();
    auto* filter = target.GetComponent<MeshFilter>();
    if (!layer || !filter || !filter->sharedMesh()) return 0;
    Vector3 forward = (-normal).normalized();
    // A normalized direction has a squared length of 1, so a value below 0.5 means the normal had
    // no usable length.
    if (forward.sqrMagnitude() < 0.5f) return 0;
    // The decal's up: the given up laid onto the surface (or any direction across it, seen head on).
    Vector3 u = up - forward * Vector3::Dot(up, forward);
    // Happens when up runs along the view. On a flat roof forward is (0, -1, 0) and up (0, 1, 0)
    // leaves nothing; since forward.y is beyond 0.9, the world's forward axis serves instead.
    if (u.sqrMagnitude() < 1e-6f) u = std::fabs(forward.y) < 0.9f ? Vector3::up() : Vector3::forward();
    // The turn is multiplied on the right, so it happens in the frame's own space, about the view
    // axis.
    Quaternion frame = Quaternion::LookRotation(forward, u.normalized()) * Quaternion::AngleAxis(angle, Vector3::forward());
    bool flip = false;
    Vector3 at = point;
    if (mirrorPlane) {
        // The same frame seen in the mirror: its forward and up reflected, its right therefore turned round,
        // which reads the picture back to front unless it is flipped as well.
        Transform* p = mirrorPlane.get();
        auto reflectDir = [p](const Vector3& d) {
            Vector3 l = p->InverseTransformDirection(d);
            return p->TransformDirection({-l.x, l.y, l.z});
        };
        // The angle is already in the frame, so reflecting both axes also reverses the lean: a
        // decal tilted one way here tilts the other way in the copy.
        Vector3 f = reflectDir(frame * Vector3::forward()), v = reflectDir(frame * Vector3::up());
        frame = Quaternion::LookRotation(f, v);
        flip = flipMirrored;
        Vector3 l = p->InverseTransformPoint(point);
        at = p->TransformPoint({-l.x, l.y, l.z});
    }
    DecalBox box;
    box.position = at;
    box.rotation = frame;
    box.halfSize = {scale.x / 2, scale.y / 2};
    // The default z of 5 reaches 0.5 m to either side of the surface. The absolute value keeps
    // nearZ at or below farZ; the signs of x and y are kept because they turn the picture.
    box.farZ = std::fabs(scale.z) * 0.1f;
    box.nearZ = -box.farZ;
    DecalStamp stamp;
    stamp.decal = texture.get();
    stamp.tint = color;
    stamp.flipX = flip;
    stamp.blend = blend;
    stamp.strength = strength;
    return layer->Project(*filter->sharedMesh(), target.transform()->localToWorldMatrix(), box, stamp).texels;
}

// ---------------------------------------------------------------- HitScreenPainter

namespace {

// The first hit on a paintable mesh along the ray: a hit on a mesh collider (it has texture coordinates)
// whose object, or one above it, is paintable.
bool PaintableHit(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& out,
                  PaintableTexture*& target) {
    // Takes the first match in the order RaycastAll gives, without comparing distances. Hits that
    // do not qualify are passed over, so an unpaintable object in front does not stop the ray.
    for (const RaycastHit& h : Physics::RaycastAll(origin, direction, maxDistance, Physics::kAllLayers,
                                                   QueryTriggerInteraction::Collide)) {
        if (h.triangleIndex < 0 || !h.collider) continue;
        if (auto* p = h.collider->gameObject()->GetComponentInParent<PaintableTexture>()) {
            out = h;
            target = p;
            return true;
        }
    }
    return false;
}

}  // namespace

bool HitScreenPainter::PaintRay(const Vector3& origin, const Vector3& direction) {
    lastTexels = 0;
    RaycastHit hit;
    PaintableTexture* target = nullptr;
    if (!PaintableHit(origin, direction, maxDistance, hit, target)) return false;
    const Vector3 up = camera ? camera->transform()->up() : Vector3::up();
    for (const Ref<DecalPainter>& ref : painters) {
        DecalPainter* painter = ref.get();
        if (!painter || !painter->isActiveAndEnabled()) continue;
        if (!painter->mirrorPlane) {
            lastTexels += painter->Paint(*target, hit.point, hit.normal, up);
            continue;
        }
        // The mirror painter casts its own ray, reflected, so its copy sits on the surface over there.
        Transform* p = painter->mirrorPlane.get();
        Vector3 lo = p->InverseTransformPoint(origin), ld = p->InverseTransformDirection(direction);
        RaycastHit other;
        PaintableTexture* otherTarget = nullptr;
        // A copy is painted on the same object or not at all: a reflected ray that misses, or
        // meets another paintable, skips this painter alone.
        if (!PaintableHit(p->TransformPoint({-lo.x, lo.y, lo.z}), p->TransformDirection({-ld.x, ld.y, ld.z}),
                          maxDistance, other, otherTarget) ||
            otherTarget != target)
            continue;
        // The painter reflects its frame itself: hand it the hit as seen on this side.
        Vector3 lp = p->InverseTransformPoint(other.point), ln = p->InverseTransformDirection(other.normal);
        // Paint reflects the point again, so the two reflections cancel. With the plane at the
        // world origin, a reflected ray landing at (-0.9, 1, 0) is passed as (0.9, 1, 0) and
        // painted at (-0.9, 1, 0). The up vector stays unreflected because Paint mirrors it with
        // the frame.
        lastTexels += painter->Paint(*target, p->TransformPoint({-lp.x, lp.y, lp.z}),
                                     p->TransformDirection({-ln.x, ln.y, ln.z}), up);
    }
    return true;
}

void HitScreenPainter::Update() {
    if (taps_.empty()) return;
    std::vector<Vector2> taps;
    // Emptied before painting, so a tap queued meanwhile waits for the next Update, and taps made
    // without a camera are dropped instead of piling up.
    taps.swap(taps_);
    if (!camera) return;
    for (const Vector2& t : taps) {
        Ray ray = camera->ScreenPointToRay({t.x, t.y, 0});
        PaintRay(ray.origin, ray.direction);
    }
}

}  // namespace engine

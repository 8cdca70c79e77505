/*
 * Stamps a decal onto an object's texture from a projector pose, without needing a ray hit. Stamp
 * finds the mesh, gets the paint layer through LayerOf, which installs one in the renderer's own
 * material if needed, and projects through a square box that starts at the projector and reaches
 * kReach ahead.
 */
#include "engine/paint/UVPaint.h"

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

std::shared_ptr<PaintLayer> UVPaint::LayerOf(GameObject* target, const std::string& property) {
    auto* renderer = target ? target->GetComponent<Renderer>() : nullptr;
    if (!renderer || !renderer->sharedMaterial()) return nullptr;
    MaterialPtr m = renderer->material();
    if (auto layer = std::dynamic_pointer_cast<PaintLayer>(m->GetTexture(property))) return layer;
    auto layer = std::make_shared<PaintLayer>(kLayerSize, kLayerSize);
    if (auto* picture = dynamic_cast<Texture2D*>(m->GetTexture(property).get())) layer->CopyFrom(*picture);
    m->SetTexture(property, layer);
    return layer;
}

StampResult UVPaint::Stamp(GameObject* target, const Vector3& position, const Quaternion& rotation,
                           const Texture2D* decal, const std::string& property, const UVPaintOptions& options) {
    auto* filter = target ? target->GetComponent<MeshFilter>() : nullptr;
    // Tested before LayerOf, so an object without a mesh does not get a layer.
    if (!filter || !filter->sharedMesh()) return {};
    auto layer = LayerOf(target, property);
    if (!layer) return {};
    DecalBox box;
    box.position = position;
    box.rotation = rotation;
    // A size of 3.3 gives a half extent of 1, a stamp 2 m wide.
    const float half = options.size / kSizePerHalfExtent;
    box.halfSize = {half, half};
    box.nearZ = 0;
    box.farZ = kReach;
    DecalStamp stamp;
    stamp.decal = decal;
    stamp.tint = options.color.value_or(Color::white());
    stamp.blend = options.alpha;
    stamp.strength = options.strength;
    return layer->Project(*filter->sharedMesh(), target->transform()->localToWorldMatrix(), box, stamp);
}

}  // namespace engine

#pragma once
// A paint layer: a render texture that decals are written into on the CPU, shown by the renderer like
// any other texture (a body material's decal layer, "_2Decal"). Its texels are straight (not
// premultiplied) colours whose alpha says how much of the layer covers the surface below.
//
// Decals reach it through a box projection: a frame (position, rotation) looks along its forward axis;
// the decal covers the box's x and y extents and its near..far depth. Every triangle of the target mesh
// that faces the frame and falls into the box is drawn into the layer at its texture coordinates, the
// decal sampled where the texel's surface point lies in the box. The mesh's own nearer triangles hide
// those behind them (a small depth map in the box), so a stamp reaches only what the frame sees. The
// mesh's texture coordinates must not overlap, or a stamp shows twice.
#include <cstdint>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"

namespace engine {

// How a decal's texel joins the layer.
enum class DecalBlend {
    // Over: the decal's alpha (times 2 x strength, so 0.5 is the decal as drawn) covers what is there;
    // the layer's alpha grows towards 1 with each coat.
    DeepAlpha,
    // Mix: the layer moves towards the decal's colour and alpha by the decal's alpha times strength
    // (strength 0 changes nothing).
    Alpha,
};

struct DecalStamp {
    const Texture2D* decal = nullptr;  // null: a plain square of the tint
    Color tint = Color::white();
    bool flipX = false;  // the decal's left and right swapped
    DecalBlend blend = DecalBlend::DeepAlpha;
    float strength = 0.5f;
};

struct DecalBox {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    // Half the decal's width and height in metres; a negative one turns the picture round on that axis.
    Vector2 halfSize{0.5f, 0.5f};
    float nearZ = -0.25f, farZ = 0.25f;  // along the frame's forward axis
};

// What a stamp wrote: the texel rectangle (inclusive, empty while x0 > x1) and how many texels.
struct StampResult {
    int x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    std::int64_t texels = 0;
};

class PaintLayer : public RenderTexture {
public:
    PaintLayer(int width, int height);

    // Every texel to the base picture (scaled to the layer) times colour; without a picture, the colour.
    void Clear(const Texture2D* base, const Color& color);
    // The layer as an 8-bit picture of its own size, and back (a picture of another size is scaled).
    std::shared_ptr<Texture2D> ToTexture2D() const;
    void CopyFrom(const Texture2D& picture);

    // Draws the decal through the box onto mesh (placed by meshToWorld) at its texture coordinates.
    StampResult Project(const Mesh& mesh, const Matrix4x4& meshToWorld, const DecalBox& box, const DecalStamp& stamp);

    // Counts changes since the last save (a painter's storage clears it).
    std::uint64_t changes() const { return changes_; }
    void MarkSaved() { changes_ = 0; }

private:
    std::uint64_t changes_ = 0;
};

// The decal's picture flipped left to right (pixel (w - 1 - x, y) takes (x, y)), clamped at its edges.
std::shared_ptr<Texture2D> MirrorPicture(const Texture2D& source);

}  // namespace engine

#pragma once
// UV paint: stamps a decal through a projector onto an object's material texture. The projector looks
// along its forward axis (orthographic, square); the decal is blended into the texture property of the
// object's own material wherever the projection meets the facing surface of its mesh, at the mesh's
// texture coordinates. A property that holds no paint layer yet gets one (of kLayerSize, starting from
// the picture it held), which the renderer then shows.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/paint/PaintLayer.h"

namespace engine {

struct UVPaintOptions {
    // The stamp's size: kSizePerHalfExtent units for each metre from the stamp's centre to its edge, the
    // scale on which a projector's orthographic size times 3.3 stamps what its preview shows. Negative
    // sizes turn the picture round, as the preview does.
    float size = 3.3f;
    std::optional<Color> color;  // a tint, or the picture's own colours
    DecalBlend alpha = DecalBlend::DeepAlpha;
    float strength = 0.5f;
};

class UVPaint {
public:
    static constexpr float kSizePerHalfExtent = 3.3f;
    static constexpr int kLayerSize = 1024;
    // How far in front of the projector it reaches, in metres.
    static constexpr float kReach = 50;

    // Null when target has no mesh or material to paint.
    static std::shared_ptr<PaintLayer> LayerOf(GameObject* target, const std::string& property);
    static StampResult Stamp(GameObject* target, const Vector3& position, const Quaternion& rotation,
                             const Texture2D* decal, const std::string& property, const UVPaintOptions& options);
};

}  // namespace engine

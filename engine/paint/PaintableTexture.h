#pragma once
// Runtime painting: a renderer's texture that decals are painted into while the game runs, and kept
// from one run to the next.
//
//   PaintableTexture  on the painted object (with its MeshRenderer and MeshFilter): the layer under the
//                     material property textureName of the renderer's own material, made on the first
//                     paint (or when a kept layer is loaded), kept as <data folder>/Paint/<saveName>.png.
//   DecalPainter      a painter's decal: picture, colour, angle and scale; painted where a hit lands,
//                     looking into the surface. A painter with mirrorPlane paints the copy of each hit
//                     mirrored across that transform's x = 0 plane (the other side of a car).
//   HitScreenPainter  turns taps on the screen into hits: a ray from its camera through the point, to the
//                     first paintable collider, where every enabled painter of that object paints.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/paint/PaintLayer.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;
class Collider;
class MeshFilter;
class Renderer;
class Transform;

class PaintableTexture : public Component {
public:
    std::string textureName = "_2Decal";
    int width = 1024, height = 1024;
    // The kept layer's name; empty: the paint lasts as long as the object.
    std::string saveName;

    // The layer, made when first asked for (from the picture the material holds there, if any).
    std::shared_ptr<PaintLayer> Layer();
    // The layer if one exists; asks for nothing.
    std::shared_ptr<PaintLayer> CurrentLayer() const;
    // Every texel back to the base picture times colour (clear without a picture).
    void Clear(const Texture2D* base, const Color& color);
    // Writes the layer to its file now (the painter does so by itself at the end of a frame with paint).
    bool Save();
    // Reads the kept layer, if there is one. A file that is not a picture is left as it is and the object
    // shows no paint; the console says why.
    bool Load();
    std::string SavePath() const;

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    Renderer* Target() const;
};

class DecalPainter : public Component {
public:
    std::shared_ptr<Texture2D> texture;  // null: a plain square
    Color color = Color::white();
    float angle = 0;  // degrees about the view into the surface
    // Width and height in metres; z is the reach in front of and behind the surface, in tenths of a metre.
    Vector3 scale{0.5f, 0.5f, 5};
    DecalBlend blend = DecalBlend::DeepAlpha;
    float strength = 0.5f;
    // A mirror painter: the plane's transform, and whether its copy shows the decal flipped (a true
    // mirror image) or the right way round (lettering stays readable).
    Ref<Transform> mirrorPlane;
    bool flipMirrored = true;

    // Paints onto target at point, looking into the surface against normal, the decal's up as close to up
    // as the surface allows. Returns the texels written.
    std::int64_t Paint(PaintableTexture& target, const Vector3& point, const Vector3& normal, const Vector3& up);
};

class HitScreenPainter : public Component {
public:
    Ref<Camera> camera;
    float maxDistance = 100;

    // Queues a tap at a screen point (pixels from the bottom left); it is painted in this Update.
    void Tap(const Vector2& screenPoint) { taps_.push_back(screenPoint); }
    // The painters that paint a hit: the main painter and any mirror painters of the car.
    std::vector<Ref<DecalPainter>> painters;

    // Texels written by the last tap's painters (tests and the editor read it).
    std::int64_t lastTexels = 0;

    void Update() override;
    // Paints along a ray now; false when it meets no paintable collider.
    bool PaintRay(const Vector3& origin, const Vector3& direction);

private:
    std::vector<Vector2> taps_;
};

}  // namespace engine

/*
 * Turns engine objects into the plain values the passes draw with. GlMaterials caches what
 * ReadMaterial takes from a material and reads it again when the version changes; GlView works out
 * a camera's matrices, axes and frustum once, for culling and drawing alike. GlContext owns the
 * vertex array for draws without vertex data.
 */
#include "engine/render/gl/GlPass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

namespace engine {

// Not clamped, so a light of intensity 3 keeps its strength; alpha is dropped.
Vector3 Rgb(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k}; }

Color32 Bytes(const Color& c) {
    // Clamped before the conversion, as a value above 255 would wrap round in a byte. Rounds to
    // the nearest: 0.5 gives 127.5 and so 128.
    auto b = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return Color32(b(c.r), b(c.g), b(c.b), b(c.a));
}

namespace {

GlMaterial ReadMaterial(const Material& m) {
    GlMaterial p;
    MaterialKind kind = m.kind();
    p.particle = kind == MaterialKind::Particle;
    p.additive = kind == MaterialKind::Additive;
    p.unlit = kind == MaterialKind::Unlit || p.particle || p.additive;
    p.transparent = m.renderQueue >= 2500 || p.particle || p.additive || kind == MaterialKind::Transparent ||
                    kind == MaterialKind::Track;
    // See-through materials are lifted to at least 3000: a particle material at 2000 sorts at
    // 3000, one at 3100 stays there.
    p.queue = p.transparent ? std::max(m.renderQueue, 3000) : m.renderQueue;
    // Other kinds keep the default of -1, which is below any alpha.
    if (kind == MaterialKind::Cutout) p.cutoff = m.HasProperty("_Cutoff") ? m.GetFloat("_Cutoff") : 0.5f;
    // A property the material never set has no say: colours that were never given draw white.
    if (m.HasProperty("_Color")) p.color = m.GetColor("_Color");
    else if (m.HasProperty("_TintColor")) p.color = m.GetColor("_TintColor");
    p.mainTex = m.GetTexture("_MainTex");
    if (m.HasProperty("_MainTex_ST")) p.st = m.GetVector("_MainTex_ST");
    if (m.HasProperty("_1DecalColor")) {
        p.body = m.GetColor("_1DecalColor");
        p.body.a = 1;
    }
    p.decal = m.GetTexture("_2Decal");
    p.track = m.GetTexture("_TrackTex");
    p.metallic = std::clamp(m.GetFloat("_Metallic"), 0.0f, 1.0f);
    if (m.HasProperty("_Glossiness")) p.gloss = std::clamp(m.GetFloat("_Glossiness"), 0.0f, 1.0f);
    if (m.HasProperty("_DirtColor")) p.dirtColor = m.GetColor("_DirtColor");
    p.dirt = std::clamp(m.GetFloat("_DirtIntensity"), 0.0f, 1.0f);
    p.mud = std::clamp(m.GetFloat("_MudIntensity"), 0.0f, 1.0f);
    if (m.HasProperty("_EmissionColor")) p.emission = Rgb(m.GetColor("_EmissionColor"));
    if (m.HasProperty("_Cull")) p.cull = std::clamp(m.GetInt("_Cull"), 0, 2);
    else if (p.particle) p.cull = 0;
    if (kind == MaterialKind::Water) {
        // The ripple simulation is "_RippleTex", or the main texture when that is a render texture.
        p.water = true;
        p.transparent = true;
        // Water is not among the kinds tested above, so its queue may still be under 3000 at this
        // point.
        p.queue = std::max(p.queue, 3000);
        p.cull = 0;
        p.ripple = m.GetTexture("_RippleTex");
        if (!p.ripple && dynamic_cast<RenderTexture*>(p.mainTex.get())) p.ripple = p.mainTex;
        p.speed = m.GetFloat("_Speed");
        if (m.HasProperty("Scale")) p.scale = m.GetFloat("Scale");
        if (!m.HasProperty("_Glossiness")) p.gloss = 0.9f;
    }
    return p;
}

}  // namespace

const GlMaterial& GlMaterials::Get(const MaterialPtr& m) {
    static const GlMaterial missing = [] {
        GlMaterial p;
        p.color = Color::magenta();
        p.unlit = true;
        return p;
    }();
    if (!m) return missing;
    Entry& e = entries_[m.get()];
    // A new entry has an empty source and so counts as expired, which makes the first call read
    // the material. The same test catches a new material at the address of a deleted one, even if
    // their versions match.
    if (e.source.expired() || e.version != m->version()) {
        e.source = m;
        e.version = m->version();
        e.params = ReadMaterial(*m);
    }
    return e.params;
}

void GlMaterials::Collect() {
    // Erasing ends the life of the GlMaterial inside, so no reference from Get to a material that
    // is gone may be used after this.
    for (auto it = entries_.begin(); it != entries_.end();) it = it->second.source.expired() ? entries_.erase(it) : std::next(it);
}

// A point is inside when -w <= x <= w, and likewise for y and z. Each half of that is a plane, row
// 3 plus or minus row i, with the inside positive. The planes are not normalised.
Frustum::Frustum(const Matrix4x4& m) {
    for (int i = 0; i < 3; ++i) {
        Vector4 r3 = m.GetRow(3), ri = m.GetRow(i);
        planes[i * 2] = r3 + ri;
        planes[i * 2 + 1] = r3 - ri;
    }
}

bool Frustum::Sees(const Vector3& c, float r) const {
    for (const Vector4& p : planes) {
        // The radius is scaled by the plane's length in place of normalising the plane: with
        // length 2 and radius 3, the sphere is out below -6. One just off a corner may still pass,
        // which costs a draw but loses nothing.
        float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r * len) return false;
    }
    return true;
}

// Members are initialised in the order the struct declares them, so view and proj must stay ahead
// of viewProj, and that ahead of frustum. The height must not be 0.
GlView::GlView(Camera& cam, int w, int h, const Matrix4x4& projection)
    : camera(cam), width(w), height(h), aspect(float(w) / float(h)), view(cam.worldToCameraMatrix()), proj(projection),
      viewProj(proj * view), frustum(viewProj) {
    Transform* t = cam.transform();
    pos = t->position();
    right = t->right();
    up = t->up();
    forward = t->forward();
}

// The core profile draws nothing without a vertex array bound, even when the shader needs no
// attributes. The GL context must be current before a GlContext is made.
GlContext::GlContext() { glGenVertexArrays(1, &emptyVao); }

GlContext::~GlContext() { glDeleteVertexArrays(1, &emptyVao); }

}  // namespace engine

/*
 * Feeds the lit program per camera, per material and per mesh. FrameUniforms comes first for a
 * camera, then Use or Apply sets a material's uniforms, textures, blending, culling and depth
 * writes, and DrawMesh draws with whatever is then in place. applied_ remembers the last material
 * by address, so that a run of meshes sharing one skips the state changes. That holds only while
 * nothing else touches the program or the GL state; after that, Forget has to come before the next
 * Use.
 */
#include "engine/render/gl/GlLit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyFlash.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {
// Sizes the arrays FrameUniforms uploads. The shader's light arrays must be as long, since GL
// ignores elements past the end of a uniform array.
constexpr int kMaxLights = 8;
}

GlLit::GlLit()
    : program_(std::make_unique<GlProgram>("lit", glsl::kLitVertex,
                                           (std::string(glsl::kLightingCommon) + glsl::kLitMain).c_str())) {
    // A sampler keeps its unit for the life of the program, so the fixed units are set just once
    // here.
    program_->Use();
    program_->Set("uMainTex", kUnitMain);
    program_->Set("uDecalTex", kUnitDecal);
    program_->Set("uShadowMap", kUnitShadow);
    program_->Set("uTrackTex", kUnitTrack);
    glUseProgram(0);
}

GlLit::~GlLit() = default;

void GlLit::SunUniforms(const GlContext& c, GlProgram& p, float scale) const {
    // With no sun a fixed unit direction and a black colour are still sent, so the last sun's
    // values do not linger in the program.
    Vector3 dir = c.sun ? c.sun->dir : Vector3(0.3f, -0.8f, 0.5f).normalized();
    Vector3 col = c.sun ? Rgb(c.sun->light->color, c.sun->light->intensity * scale) : Vector3::zero();
    p.Set("uSunDir", dir);
    p.Set("uSunColor", col);
}

void GlLit::FrameUniforms(GlContext& c, const GlView& v, GlProgram& p) const {
    const GlShadow& shadow = c.shadow;
    p.Use();
    p.Set("uViewProj", v.viewProj);
    p.Set("uCameraPos", v.pos);
    p.Set("uTime", Time::time());
    SunUniforms(c, p);
    float amb = RenderSettings::ambientIntensity;
    // A lightning flash adds to the light from the sky.
    const Vector3 flash = Rgb(SkyFlash::Total());
    p.Set("uAmbientSky", Rgb(RenderSettings::ambientSkyColor, amb) + flash);
    p.Set("uAmbientEquator", Rgb(RenderSettings::ambientEquatorColor, amb) + flash * 0.7f);
    p.Set("uAmbientGround", Rgb(RenderSettings::ambientGroundColor, amb) + flash * 0.3f);
    p.Set("uSkyTop", Rgb(RenderSettings::skyTopColor));
    p.Set("uSkyHorizon", Rgb(RenderSettings::skyHorizonColor));
    p.Set("uFogColor", Rgb(RenderSettings::fogColor));
    // A density of 0 is how fog is switched off; there is no separate flag for it.
    p.Set("uFogDensity", RenderSettings::fog ? std::max(0.0f, RenderSettings::fogDensity) : 0.0f);
    p.Set("uShadowOn", shadow.on ? 1 : 0);
    p.Set("uShadowSoft", shadow.soft ? 1 : 0);
    p.Set("uShadowStrength", shadow.strength);
    p.Set("uShadowDistance", std::min(QualitySettings::shadowDistance(), v.camera.farClipPlane));
    // The other shadow values may be left over from an earlier camera, so the texel size is zeroed
    // here while the shadow is off.
    p.Set("uShadowTexel", shadow.on ? shadow.texel : 0.0f);
    p.Set("uShadowMatrix", shadow.matrix);
    glActiveTexture(GL_TEXTURE0 + kUnitShadow);
    // Always a depth texture with comparison: the driver keeps one variant of each shader.
    glBindTexture(GL_TEXTURE_2D, shadow.texture);

    // The point and spot lights nearest the camera that reach into view.
    std::vector<const GlLightItem*> near;
    for (const GlLightItem& l : c.lights) {
        // Directional lights do not belong in this list, and a light with no intensity would take
        // up one of the few places.
        if (l.light->type == LightType::Directional || l.light->intensity <= 0) continue;
        // A light on layer 0 counts whatever the camera's mask says.
        if (!LayerMask::Contains(v.camera.cullingMask, l.layer) && l.layer != 0) continue;
        near.push_back(&l);
    }
    // Orders by the distance to the edge of each light's reach, not to its centre: a light 30 away
    // with range 25 (5) comes before one 10 away with range 2 (8). The value is negative when the
    // camera stands inside the range.
    std::sort(near.begin(), near.end(), [&](const GlLightItem* a, const GlLightItem* b) {
        return (a->pos - v.pos).magnitude() - a->light->range < (b->pos - v.pos).magnitude() - b->light->range;
    });
    int count = std::min(int(near.size()), kMaxLights);
    Vector4 pos[kMaxLights], spot[kMaxLights];
    Vector3 col[kMaxLights];
    for (int i = 0; i < count; ++i) {
        const GlLightItem& l = *near[std::size_t(i)];
        pos[i] = Vector4(l.pos.x, l.pos.y, l.pos.z, std::max(0.01f, l.light->range));
        col[i] = Rgb(l.light->color, l.light->intensity);
        // The cosine of half the cone's angle: a 60 degree spot gives cos 30, about 0.87. A point
        // light gets -2, which lies below every cosine, so no direction can fall outside its cone.
        float cosOuter = l.light->type == LightType::Spot
                             ? std::cos(std::clamp(l.light->spotAngle, 1.0f, 179.0f) * 0.5f * 3.14159265f / 180.0f)
                             : -2.0f;
        spot[i] = Vector4(l.dir.x, l.dir.y, l.dir.z, cosOuter);
    }
    p.Set("uLightCount", count);
    if (count > 0) {
        // Each call reads count vectors in a row from the first float on, so Vector4 and Vector3
        // must stay plain packed floats.
        glUniform4fv(p.Uniform("uLightPos"), count, &pos[0].x);
        glUniform3fv(p.Uniform("uLightColor"), count, &col[0].x);
        glUniform4fv(p.Uniform("uLightSpot"), count, &spot[0].x);
    }
}

void GlLit::Apply(GlContext& c, const GlMaterial& m) {
    GlProgram& p = *program_;
    // Flares and projections may have had their own programs on since.
    p.Use();
    p.Set("uUnlit", m.unlit ? 1 : 0);
    p.Set("uRound", m.particle ? 1 : 0);
    p.Set("uColor", m.color);
    p.Set("uBodyColor", m.body);
    p.Set("uMainTexST", m.st);
    p.Set("uMetallic", m.metallic);
    p.Set("uGloss", m.gloss);
    p.Set("uDirtColor", m.dirtColor);
    p.Set("uDirt", m.dirt);
    p.Set("uMud", m.mud);
    p.Set("uEmission", m.emission);
    p.Set("uCutoff", m.cutoff);
    p.Set("uWater", m.water ? 1 : 0);
    if (m.water) {
        p.Set("uSpeed", m.speed);
        p.Set("uScale", m.scale);
        // The ripples take the decal's unit: water has no decal layer.
        GLuint ripple = c.res.Texture(m.ripple);
        p.Set("uHasRipple", ripple ? 1 : 0);
        p.Set("uHasMainTex", 0);
        p.Set("uHasDecal", 0);
        glActiveTexture(GL_TEXTURE0 + kUnitMain);
        glBindTexture(GL_TEXTURE_2D, c.res.White());
        glActiveTexture(GL_TEXTURE0 + kUnitDecal);
        glBindTexture(GL_TEXTURE_2D, ripple ? ripple : c.res.White());
        p.Set("uRipple", kUnitDecal);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target's alpha gathers coverage: alpha 0.5 over an
        // empty target gives 0.5, where SRC_ALPHA for both would give 0.25.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        return;
    }
    GLuint main = c.res.Texture(m.mainTex), decal = c.res.Texture(m.decal);
    p.Set("uHasMainTex", main ? 1 : 0);
    p.Set("uHasDecal", decal ? 1 : 0);
    glActiveTexture(GL_TEXTURE0 + kUnitMain);
    // White is bound where a texture is missing, so the sampler does not read what an earlier
    // material left on the unit.
    glBindTexture(GL_TEXTURE_2D, main ? main : c.res.White());
    glActiveTexture(GL_TEXTURE0 + kUnitDecal);
    glBindTexture(GL_TEXTURE_2D, decal ? decal : c.res.White());
    GLuint track = c.res.Texture(m.track);
    p.Set("uHasTrack", track ? 1 : 0);
    glActiveTexture(GL_TEXTURE0 + kUnitTrack);
    glBindTexture(GL_TEXTURE_2D, track ? track : c.res.White());
    if (m.cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(m.cull == 1 ? GL_FRONT : GL_BACK);
    }
    if (m.transparent) {
        glEnable(GL_BLEND);
        if (m.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Things behind this one can still be drawn after it. The mask holds back glClear too, so
        // it must be on again before depth is next cleared.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void GlLit::Use(GlContext& c, const GlMaterial& m) {
    // Only the address is compared. A material whose values changed in place would pass for
    // applied.
    if (applied_ == &m) return;
    Apply(c, m);
    applied_ = &m;
}

void GlLit::DrawMesh(GlContext& c, const GlMeshItem& m) {
    GlProgram& p = *program_;
    p.Set("uModel", m.model);
    p.Set("uNormalMat", m.normal);
    p.Set("uReceiveShadows", m.receive ? 1 : 0);
    const auto& r = m.mesh->submeshes[std::size_t(m.submesh)];
    glBindVertexArray(m.mesh->vao);
    // The offset is in bytes and the indices are 4 bytes each: a sub-mesh that starts at index 300
    // starts at byte 1200. The index buffer comes with the vertex array bound above.
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(std::size_t(r.first) * 4));
    c.stats.drawCalls++;
    c.stats.triangles += r.count / 3;
    c.stats.meshes++;
}

void GlLit::DrawStreamed(GlContext& c, const GlMaterial& m) {
    Apply(c, m);
    // Callers pass a material built on their stack, whose address may come back with other values,
    // and culling is changed below. Clearing the memory makes the next Use apply its material in
    // full.
    applied_ = nullptr;
    // Camera-facing geometry: both sides, no model transform.
    glDisable(GL_CULL_FACE);
    GlProgram& p = *program_;
    p.Set("uModel", Matrix4x4::identity());
    p.Set("uNormalMat", Matrix4x4::identity());
    p.Set("uReceiveShadows", 0);
    c.stream.Draw(c.verts, c.idx);
    c.stats.drawCalls++;
    c.stats.triangles += int(c.idx.size() / 3);
}

}  // namespace engine

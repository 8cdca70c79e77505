// The sun's shadow map, per world camera, following QualitySettings (off, hard, soft; resolution and
// distance): every pass casts into it what throws a shadow.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {

class GlShadowPass : public GlPass {
public:
    GlShadowPass(GlContext& c, const std::vector<std::unique_ptr<GlPass>>& casters)
        : casters_(casters), depth_(std::make_unique<GlProgram>("shadow depth", glsl::kDepthVertex, glsl::kDepthFragment)) {
        glGenTextures(1, &noShadow_);
        glBindTexture(GL_TEXTURE_2D, noShadow_);
        // Depth 1 is the far end: with the LEQUAL comparison below, any reference up to 1 passes,
        // so a lookup reads as fully lit.
        const float far = 1;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A sampler2DShadow needs a depth texture in compare mode; without it the lookup result is
        // undefined.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        c.shadow.texture = noShadow_;
        depth_->Use();
        depth_->Set("uMainTex", kUnitMain);
        glUseProgram(0);
    }

    ~GlShadowPass() override {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (map_) glDeleteTextures(1, &map_);
        glDeleteTextures(1, &noShadow_);
    }

    void Prepare(GlContext& c, GlView& v) override {
        GlShadow& shadow = c.shadow;
        // Reset first, so that each early return below leaves shadows off and the one-texel
        // texture in place. They are switched on only once the map has been drawn.
        shadow.on = false;
        shadow.texture = noShadow_;
        Camera& cam = v.camera;
        const GlLightItem* sun = c.sun;
        ShadowQuality q = QualitySettings::shadows();
        float distance = std::min(QualitySettings::shadowDistance(), cam.farClipPlane);
        if (!sun || q == ShadowQuality::Disable || sun->light->shadows == LightShadows::None || distance <= 0 ||
            cam.orthographic)
            return;
        // Soft edges need both the light and the quality setting to ask for them; otherwise the
        // shadow is hard.
        shadow.soft = sun->light->shadows == LightShadows::Soft && q == ShadowQuality::All;
        shadow.strength = std::clamp(sun->light->shadowStrength, 0.0f, 1.0f);
        static const int kRes[] = {512, 1024, 2048, 4096};
        int size = kRes[std::clamp(int(QualitySettings::shadowResolution()), 0, 3)];
        EnsureMap(size);

        // A sphere around the part of the view that gets shadows keeps the map steady as the camera turns.
        float n = std::max(0.01f, cam.nearClipPlane);
        float tanY = std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f);
        std::array<Vector3, 8> corners;
        int k = 0;
        for (float d : {n, distance}) {
            float hy = tanY * d, hx = hy * v.aspect;
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f}) corners[std::size_t(k++)] = v.pos + v.forward * d + v.right * (sx * hx) + v.up * (sy * hy);
        }
        Vector3 center = Vector3::zero();
        for (auto& p : corners) center = center + p;
        center = center * (1.0f / 8.0f);
        float radius = 0;
        for (auto& p : corners) radius = std::max(radius, (p - center).magnitude());
        // Rounding up hides tiny float changes in the radius, which would change the texel size
        // from frame to frame and undo the snapping below.
        radius = std::ceil(radius);

        // A sun that is nearly vertical would be parallel to the usual up vector and leave the
        // rotation undefined, so forward takes its place.
        Quaternion rot = Quaternion::LookRotation(sun->dir, std::fabs(sun->dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
        // The z flip gives the OpenGL convention of looking along -z, which is why the near and
        // far distances below use -lc.z.
        Matrix4x4 lightView = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(rot).inverse();
        Vector3 lc = lightView.MultiplyPoint3x4(center);
        // Moves the map in whole texels only, or shadow edges would shimmer as the camera moves.
        // With radius 64 and size 1024 a texel is 0.125, so lc.x = 10.3 becomes 10.25.
        float texel = 2 * radius / float(size);
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        // Casters up to 200 m towards the sun still throw their shadow into the sphere.
        float zNear = -lc.z - radius - 200.0f, zFar = -lc.z + radius;
        Matrix4x4 lightProj = Matrix4x4::Ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, zNear, zFar);
        Matrix4x4 lightViewProj = lightProj * lightView;
        // Maps clip space to texture space by x * 0.5 + 0.5: -1 becomes 0 and 0.5 becomes 0.75,
        // for depth as well.
        Matrix4x4 bias = Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
        shadow.matrix = bias * lightViewProj;

        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, size, size);
        // glClear obeys both the scissor box and the depth mask, so both are set before it.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes stored depths slightly away from the sun, so that lit surfaces do not shadow
        // themselves in stripes.
        glPolygonOffset(1.5f, 3.0f);
        depth_->Use();
        depth_->Set("uViewProj", lightViewProj);
        Frustum lightBox(lightViewProj);
        GlShadowCast cast{lightViewProj, lightBox, sun->light->cullingMask, *depth_};
        for (const auto& p : casters_) p->CastShadows(c, v, cast);
        // Only the vertex array and polygon offset are undone. The shadow framebuffer, its
        // viewport and the blend, cull and depth state stay set, so whatever draws next must set
        // its own.
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        shadow.on = true;
        shadow.texture = map_;
        shadow.texel = 2.0f * std::max(1.0f, QualitySettings::shadowDistance()) / float(res_);
    }

private:
    // Allocates storage only when the size changes, keeping the same texture and framebuffer
    // names. It must run before Prepare() binds fbo_, which is first created here.
    void EnsureMap(int size) {
        if (map_ && res_ == size) return;
        if (!map_) glGenTextures(1, &map_);
        glBindTexture(GL_TEXTURE_2D, map_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!fbo_) glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map_, 0);
        // There is no colour attachment, so drawing and reading colour are turned off.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw GlError("cannot make the shadow map framebuffer (" + std::to_string(size) + ", status " +
                          std::to_string(status) + ")");
        // Set only after the check has passed, so a size that failed is tried again on the next
        // call.
        res_ = size;
    }

    // A reference, not a copy: passes added to the list later cast too, and the list must outlive
    // this pass.
    const std::vector<std::unique_ptr<GlPass>>& casters_;
    std::unique_ptr<GlProgram> depth_;
    GLuint fbo_ = 0, map_ = 0, noShadow_ = 0;
    int res_ = 0;
};

}  // namespace

std::unique_ptr<GlPass> MakeShadowPass(GlContext& c, const std::vector<std::unique_ptr<GlPass>>& casters) {
    return std::make_unique<GlShadowPass>(c, casters);
}

}  // namespace engine

// The sky behind a camera that clears to it: one full-screen triangle at the far plane, shaded from the
// render settings' colours, with the sun's disc and the clouds. Drawn after the opaque world, the depth
// test leaves its shading to the pixels the world did not cover.
#include "engine/core/Time.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SkyFlash.h"
#include "engine/render/gl/GlClouds.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {

class GlSkyPass : public GlPass {
public:
    GlSkyPass()
        : program_(std::make_unique<GlProgram>("sky", glsl::kSkyVertex, glsl::kSkyFragment)),
          clouds_(MakeCloudTexture()) {}
    ~GlSkyPass() override { glDeleteTextures(1, &clouds_); }

    void DrawBackground(GlContext& c, GlView& v) override {
        GlProgram& p = *program_;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        p.Use();
        p.Set("uInvViewProj", v.viewProj.inverse());
        // A lightning flash lights the whole sky on top of its colours.
        const Vector3 flash = Rgb(SkyFlash::Total());
        p.Set("uSkyTop", Rgb(RenderSettings::skyTopColor) + flash);
        p.Set("uSkyHorizon", Rgb(RenderSettings::skyHorizonColor) + flash);
        p.Set("uSkyGround", Rgb(RenderSettings::skyGroundColor) + flash * 0.5f);
        p.Set("uSunSize", RenderSettings::sunSize);
        p.Set("uCloudCover", RenderSettings::cloudCover);
        p.Set("uTime", Time::time());
        p.Set("uClouds", kUnitMain);
        glActiveTexture(GL_TEXTURE0 + kUnitMain);
        glBindTexture(GL_TEXTURE_2D, clouds_);
        c.lit.SunUniforms(c, p, 0.9f);
        glBindVertexArray(c.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        c.stats.drawCalls++;
    }

private:
    std::unique_ptr<GlProgram> program_;
    GLuint clouds_ = 0;
};

}  // namespace

std::unique_ptr<GlPass> MakeSkyPass(GlContext&) { return std::make_unique<GlSkyPass>(); }

}  // namespace engine

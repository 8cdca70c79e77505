/*
 * Runs a frame through a fixed list of passes that share one GlContext. Draw sizes the off-screen
 * frame, gathers lights and pass items once, then calls DrawCamera for the enabled cameras, which
 * hands world cameras to DrawWorld and UI cameras to the passes' DrawUi. The passes are called
 * phase by phase, so within a phase their order in the list decides who draws first. Present and
 * ReadFrame read the finished frame afterwards, and caches for dead assets are swept every 120th
 * frame.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GlPass.h"
#include "engine/ui/UICamera.h"

namespace engine {

namespace {

// An off-screen framebuffer with a colour texture that can be sampled and a depth-stencil
// renderbuffer. It has no destructor, so the holder must call Release while the context is
// current; Release zeroes the names, which makes a second call do nothing.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    void Release() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (color) glDeleteTextures(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        fbo = color = depth = 0;
        width = height = 0;
    }
    void Ensure(int w, int h, const char* what) {
        // Storage is rebuilt only when the size changes. A rebuild may give the colour texture a
        // new name, so callers must read color after Ensure, not before.
        if (fbo && width == w && height == h) return;
        Release();
        width = w;
        height = h;
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has a single level, and GL's default minifying filter expects mipmaps, so
        // without this it would be incomplete when sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE)
            throw GlError(std::string("cannot make the ") + what + " framebuffer (" + std::to_string(w) + "x" +
                          std::to_string(h) + ", status " + std::to_string(status) + ")");
    }
};

}  // namespace

struct GlRenderer::Impl {
    // Declared before the passes, so it is built before them and destroyed after them.
    GlContext ctx;
    std::vector<std::unique_ptr<GlPass>> passes;
    Target frame;
    // Keyed by address, with a weak pointer beside each target to tell whether the texture that
    // address stood for is still alive.
    std::unordered_map<const RenderTexture*, std::pair<std::weak_ptr<RenderTexture>, Target>> rtTargets;
    std::int64_t frames = 0;

    Impl() {
        passes.push_back(MakeTerrainPass(ctx));
        passes.push_back(MakeWorldPass(ctx));
        passes.push_back(MakeInstancedPass(ctx));
        passes.push_back(MakeShadowPass(ctx, passes));
        passes.push_back(MakeSkyPass(ctx));
        passes.push_back(MakeProjectorPass(ctx));
        passes.push_back(MakeTransparentPass(ctx));
        passes.push_back(MakeParticlePass(ctx));
        passes.push_back(MakeUiPass(ctx));
    }

    // Runs before the members are destroyed, since Target does not free its GL objects by itself.
    ~Impl() {
        frame.Release();
        for (auto& [k, t] : rtTargets) t.second.Release();
    }

    // The lights that are on, and the sun: RenderSettings' if it is on, else the brightest directional one.
    void GatherLights() {
        ctx.lights.clear();
        for (Light* l : DrawList<Light>::members()) {
            Transform* t = l->transform();
            ctx.lights.push_back({l, t->position(), t->forward(), l->gameObject()->layer});
        }
        // The sun points into ctx.lights, so it is picked only once the list is full, as push_back
        // may move the items. It holds until the next clear.
        ctx.sun = nullptr;
        Light* chosen = RenderSettings::sun.get();
        for (const GlLightItem& l : ctx.lights) {
            if (l.light->type != LightType::Directional) continue;
            if (chosen && l.light == chosen) {
                ctx.sun = &l;
                break;
            }
            // The strict comparison keeps the first of equally bright lights. A chosen sun that is
            // not listed or not directional never matches above, so the brightest is used.
            if (!ctx.sun || l.light->intensity > ctx.sun->light->intensity) ctx.sun = &l;
        }
    }

    void ClearFrame() {
        glBindFramebuffer(GL_FRAMEBUFFER, frame.fbo);
        // glClear obeys the scissor box, and the whole frame must be cleared here.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    void Draw(int width, int height) {
        ctx.stats = RenderStats{};
        // A minimised window can report 0, and a framebuffer needs at least one pixel each way.
        width = std::max(1, width);
        height = std::max(1, height);
        frame.Ensure(width, height, "frame");
        ctx.frameWidth = frame.width;
        ctx.frameHeight = frame.height;
        GatherLights();
        for (auto& p : passes) p->Gather(ctx);

        Engine* e = Engine::TryCurrent();
        std::vector<Camera*> cams = e ? Camera::allCameras() : std::vector<Camera*>{};
        // Cameras that draw into textures go first, so the frame's cameras can show their pictures.
        ctx.res.ClearGpuTextures();
        // The partition is stable, so within both groups the cameras keep the order allCameras
        // gave them.
        std::stable_partition(cams.begin(), cams.end(), [](Camera* c) { return bool(c->targetTexture); });
        bool drewToFrame = false;
        for (Camera* cam : cams) {
            if (!cam->enabled()) continue;
            Target* target = &frame;
            if (cam->targetTexture) {
                auto& entry = rtTargets[cam->targetTexture.get()];
                // An expired pointer means a new entry or an address reused by another render
                // texture. The old target is dropped; on a new entry the names are 0 and nothing
                // is deleted.
                if (entry.first.expired()) entry.second.Release();
                entry.first = cam->targetTexture;
                entry.second.Ensure(cam->targetTexture->width(), cam->targetTexture->height(), "render texture");
                target = &entry.second;
                // Registered before the camera draws, so later cameras that use this texture get
                // the GPU picture instead of an upload of its pixels.
                ctx.res.SetGpuTexture(cam->targetTexture.get(), target->color);
            } else if (!drewToFrame) {
                // The frame starts black, as a screen with no camera would.
                ClearFrame();
                drewToFrame = true;
            }
            DrawCamera(*cam, *target);
            ctx.stats.cameras++;
        }
        // With no camera drawing to the frame, it would otherwise keep the previous picture.
        if (!drewToFrame) ClearFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        // Every so often, what belongs to assets that are gone goes.
        bool collect = ++frames % 120 == 0;
        for (auto& p : passes) p->EndFrame(ctx, collect);
        if (collect) {
            ctx.res.Collect();
            ctx.materials.Collect();
            for (auto it = rtTargets.begin(); it != rtTargets.end();) {
                // An expired target has to be released before erase, which would lose its GL
                // names.
                if (it->second.first.expired()) {
                    it->second.second.Release();
                    it = rtTargets.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Read after the passes have finished, so uploads they caused while drawing are counted
        // too.
        UploadCounts u = ctx.res.TakeUploads();
        ctx.stats.meshUploads = u.meshes;
        ctx.stats.textureUploads = u.textures;
    }

    void DrawCamera(Camera& cam, const Target& target) {
        // The camera's rect is a fraction of the target: x 0.5 and width 0.5 on 1280 pixels give
        // vx = 640 and vw = 640.
        int vx = int(std::lround(cam.rect.x * float(target.width)));
        int vy = int(std::lround(cam.rect.y * float(target.height)));
        // At least one pixel, which also keeps the aspect division below from dividing by zero.
        int vw = std::max(1, int(std::lround(cam.rect.width * float(target.width))));
        int vh = std::max(1, int(std::lround(cam.rect.height * float(target.height))));
        float aspect = float(vw) / float(vh);
        Matrix4x4 proj;
        if (cam.orthographic) {
            // orthographicSize is half the height: size 5 at 1280x720 spans -5 to 5 vertically and
            // about -8.89 to 8.89 across.
            float h = cam.orthographicSize, w = h * aspect;
            proj = Matrix4x4::Ortho(-w, w, -h, h, cam.nearClipPlane, cam.farClipPlane);
        } else {
            proj = Matrix4x4::Perspective(cam.fieldOfView, aspect, cam.nearClipPlane, cam.farClipPlane);
        }
        GlView v(cam, vw, vh, proj);
        bool uiCamera = cam.GetComponent<UICamera>() != nullptr;
        if (!uiCamera)
            for (auto& p : passes) p->Prepare(ctx, v);

        // Bound after Prepare, so a framebuffer that a pass binds there does not receive this
        // camera's picture.
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(vx, vy, vw, vh);
        glScissor(vx, vy, vw, vh);
        // The viewport does not limit glClear, but the scissor does. Without it, a camera covering
        // half the target would wipe the other half.
        glEnable(GL_SCISSOR_TEST);
        // glClear also obeys the write masks, so a mask left off by an earlier draw would make the
        // clears below do nothing.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        switch (cam.clearFlags) {
            case CameraClearFlags::Skybox:
                // The sky fills what the world leaves uncovered, after the opaque phase (DrawWorld).
                glClear(GL_DEPTH_BUFFER_BIT);
                // UI cameras never reach DrawWorld, so their sky is drawn here.
                if (uiCamera)
                    for (auto& p : passes) p->DrawBackground(ctx, v);
                break;
            case CameraClearFlags::SolidColor: {
                Color bg = cam.backgroundColor;
                glClearColor(bg.r, bg.g, bg.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            }
            case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
        }
        glDisable(GL_SCISSOR_TEST);

        if (uiCamera) {
            for (auto& p : passes) p->DrawUi(ctx, v);
        } else {
            DrawWorld(v);
        }
    }

    void DrawWorld(GlView& v) {
        glEnable(GL_DEPTH_TEST);
        // Equality must pass: the sky sits at the far plane, the same depth the buffer is cleared
        // to.
        glDepthFunc(GL_LEQUAL);
        // The engine's front faces wind clockwise on screen.
        glFrontFace(GL_CW);
        for (auto& p : passes) p->DrawOpaque(ctx, v);
        // The sky after the opaque world, at the far plane, so only the pixels nothing covers shade it.
        if (v.camera.clearFlags == CameraClearFlags::Skybox)
            for (auto& p : passes) p->DrawBackground(ctx, v);
        // Projections lie on the opaque world; flares look at its depth.
        for (auto& p : passes) p->DrawOnOpaque(ctx, v);

        // Everything see-through, by queue and back to front, whichever pass it belongs to.
        std::vector<GlBlended> blended;
        for (auto& p : passes) p->AddBlended(ctx, v, blended);
        // Queue decides first, then distance: queue 2900 at 1 comes before queue 3000 at 12, which
        // comes before queue 3000 at 5. Ties keep the order in which the passes added them.
        std::stable_sort(blended.begin(), blended.end(), [](const GlBlended& a, const GlBlended& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            return a.distance > b.distance;
        });
        ctx.lit.Forget();
        // The index is the one the pass itself put in the entry, so it can find its own item
        // again.
        for (const GlBlended& b : blended) b.pass->DrawBlended(ctx, v, b.index);
        // Blended draws may leave these states changed; the overlay starts from known ones.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);

        for (auto& p : passes) p->DrawOverlay(ctx, v);
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
GlRenderer::~GlRenderer() = default;

void GlRenderer::DrawFrame(int width, int height) { impl_->Draw(width, height); }

void GlRenderer::Present(int windowWidth, int windowHeight) {
    if (!impl_->frame.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frame.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits are clipped by the scissor as well. Only colour is copied, stretched to the window
    // when the proportions differ.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, impl_->frame.width, impl_->frame.height, 0, 0, windowWidth, windowHeight,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::shared_ptr<Texture2D> GlRenderer::ReadFrame() {
    const Target& f = impl_->frame;
    // Nothing has been drawn yet, so callers must expect null.
    if (!f.fbo) return nullptr;
    std::vector<Color32> px(std::size_t(f.width) * std::size_t(f.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, f.fbo);
    // Rows are packed without padding, matching the width * height layout of px.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Blending can leave alpha below 255 in the frame, which would make the saved picture
    // see-through.
    for (auto& c : px) c.a = 255;
    auto tex = std::make_shared<Texture2D>(f.width, f.height);
    tex->SetPixels32(px);
    return tex;
}

int GlRenderer::frameWidth() const { return impl_->frame.width; }
int GlRenderer::frameHeight() const { return impl_->frame.height; }
// Refers to the live counters, which the next DrawFrame resets; copy them to keep them.
const RenderStats& GlRenderer::stats() const { return impl_->ctx.stats; }

}  // namespace engine

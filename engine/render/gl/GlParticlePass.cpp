// Particles and lines as camera-facing geometry made each frame, sorted back to front with the other
// see-through things; and lens flares: each lamp's point is probed against the opaque world's depth
// (the answer arrives a frame later), and a visible one fades in as a glow over everything.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {

// Particles and lines go one way, flares another. Gather lists what is on; AddBlended puts
// particle systems and lines into the sort shared by all passes, and DrawBlended gets each back by
// its index, builds its triangles in c.verts and c.idx and hands them to the lit program. A flare
// is probed with an occlusion query in DrawOnOpaque, faded and drawn in DrawOverlay, and its state
// lives in flareStates_ from frame to frame until EndFrame finds it unused.
class GlParticlePass : public GlPass {
public:
    GlParticlePass()
        : flare_(std::make_unique<GlProgram>("lens flare", glsl::kFlareVertex, glsl::kFlareFragment)),
          probe_(std::make_unique<GlProgram>("flare probe", glsl::kProbeVertex, glsl::kProbeFragment)) {}

    // The queries are GL objects, so the GL context must still be current here.
    ~GlParticlePass() override {
        for (auto& [k, s] : flareStates_)
            if (s.query) glDeleteQueries(1, &s.query);
    }

    // The items hold plain pointers to components and cached materials, so the lists serve for one
    // frame only. Adding more materials does not move those already cached, as an unordered_map
    // keeps its elements in place.
    void Gather(GlContext& c) override {
        lines_.clear();
        particles_.clear();
        flares_.clear();
        for (LineRenderer* lr : DrawList<LineRenderer>::members())
            if (lr->positionCount() >= 2) lines_.push_back({lr, &c.materials.Get(lr->sharedMaterial()), lr->gameObject()->layer});
        for (ParticleSystem* ps : DrawList<ParticleSystem>::members())
            if (ps->particleCount() > 0) particles_.push_back({ps, &c.materials.Get(ps->material), ps->gameObject()->layer});
        for (LensFlare* f : DrawList<LensFlare>::members())
            flares_.push_back({f, f->transform()->position(), f->gameObject()->layer});
    }

    void DrawOnOpaque(GlContext& c, GlView& v) override { ProbeFlares(c, v); }

    // Particle systems first, then lines; DrawBlended tells them apart by index.
    void AddBlended(GlContext&, GlView& v, std::vector<GlBlended>& out) override {
        for (std::size_t i = 0; i < particles_.size(); ++i) {
            const auto& it = particles_[i];
            if (!LayerMask::Contains(v.camera.cullingMask, it.layer)) continue;
            // Squared distances give the same order without a root. A system takes one place in
            // the sort, at its transform's position; its particles are ordered among themselves in
            // DrawParticles.
            out.push_back({(it.ps->transform()->position() - v.pos).sqrMagnitude(), it.mat->queue, this, i});
        }
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const auto& it = lines_[i];
            if (!LayerMask::Contains(v.camera.cullingMask, it.layer)) continue;
            out.push_back({(it.lr->bounds().center - v.pos).sqrMagnitude(), it.mat->queue, this, particles_.size() + i});
        }
    }

    void DrawBlended(GlContext& c, GlView& v, std::size_t index) override {
        if (index < particles_.size()) DrawParticles(c, v, particles_[index]);
        else DrawLine(c, v, lines_[index - particles_.size()]);
    }

    void DrawOverlay(GlContext& c, GlView& v) override { DrawFlares(c, v); }

    // Flares not seen this frame lose their state.
    void EndFrame(GlContext&, bool) override {
        for (auto it = flareStates_.begin(); it != flareStates_.end();) {
            // Seen means that a camera whose mask includes the flare reached it in ProbeFlares,
            // even if it lay outside the picture. Clearing the flag here lets the next frame probe
            // it again.
            if (!it->second.seen) {
                if (it->second.query) glDeleteQueries(1, &it->second.query);
                it = flareStates_.erase(it);
            } else {
                it->second.seen = false;
                ++it;
            }
        }
    }

private:
    struct ParticleItem {
        ParticleSystem* ps;
        const GlMaterial* mat;
        int layer;
    };
    struct LineItem {
        LineRenderer* lr;
        const GlMaterial* mat;
        int layer;
    };
    struct FlareItem {
        LensFlare* flare;
        Vector3 pos;
        int layer;
    };
    // What is remembered of one flare between frames: its query, the last answer and how far it
    // has faded in.
    struct FlareState {
        // 0 stands for no query yet, as glGenQueries does not hand out 0.
        GLuint query = 0;
        // A probe was drawn and its answer not yet read. Beginning the query again before that
        // would throw the answer away.
        bool pending = false;
        bool visible = false;
        float fade = 0;
        bool seen = false;
        bool fresh = true;  // never drawn yet
    };

    void DrawParticles(GlContext& c, const GlView& v, const ParticleItem& it) {
        ParticleSystem& ps = *it.ps;
        auto& verts = c.verts;
        auto& idx = c.idx;
        verts.clear();
        idx.clear();
        bool world = ps.main().worldSpace;
        Transform* t = ps.transform();
        Matrix4x4 local = t->localToWorldMatrix();
        // Holds pointers into the system's own particles, so nothing may add or remove any until
        // the loop below is done.
        std::vector<std::pair<float, const Particle*>> order;
        order.reserve(std::size_t(ps.particleCount()));
        for (const Particle& p : ps.particles()) {
            Vector3 w = world ? p.position : local.MultiplyPoint3x4(p.position);
            order.emplace_back((w - v.pos).sqrMagnitude(), &p);
        }
        // Added light comes to the same sum in any order, so only the other materials pay for
        // sorting, farthest first.
        if (!it.mat->additive)
            std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [d, pp] : order) {
            const Particle& p = *pp;
            Vector3 centre = world ? p.position : local.MultiplyPoint3x4(p.position);
            float h = p.size * 0.5f;
            // Particles fade out over the last fifth of their life rather than vanish.
            float life = p.startLifetime > 0 ? std::clamp(p.remainingLifetime / (p.startLifetime * 0.2f), 0.0f, 1.0f) : 1.0f;
            Color col = p.color;
            // With a lifetime of 5 the fade covers the last 1: at 0.5 remaining the alpha is
            // halved. A lifetime of 0 or less leaves it as it is.
            col.a *= life;
            Color32 c32 = Bytes(col);
            Vector3 r = v.right * h, u = v.up * h;
            // Indices count from the start of the shared vertex list: the third particle starts at
            // 8 and adds 8, 9, 10 and 8, 10, 11.
            auto base = std::uint32_t(verts.size());
            Vector3 n = -v.forward;
            // The corners go round from bottom left by way of top left, in the same order as uv.
            // The two triangles share the diagonal from corner 0 to corner 2, so a changed order
            // would fold the quad.
            Vector3 q[4] = {centre - r - u, centre - r + u, centre + r + u, centre + r - u};
            float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k)
                verts.push_back({q[k].x, q[k].y, q[k].z, n.x, n.y, n.z, uv[k][0], uv[k][1], c32.r, c32.g, c32.b, c32.a});
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
        }
        c.stats.particles += ps.particleCount();
        // A copy, because the flags set below must not get into the cached material that others
        // share. Without a material the defaults give white particles instead of the magenta that
        // Get returns.
        GlMaterial m = ps.material ? *it.mat : GlMaterial{};
        m.particle = true;
        m.unlit = true;
        m.transparent = true;
        m.cull = 0;
        c.lit.DrawStreamed(c, m);
    }

    void DrawLine(GlContext& c, const GlView& v, const LineItem& it) {
        LineRenderer& lr = *it.lr;
        auto& verts = c.verts;
        auto& idx = c.idx;
        verts.clear();
        idx.clear();
        const auto& pts = lr.positions();
        std::size_t n = pts.size();
        Matrix4x4 local = lr.transform()->localToWorldMatrix();
        std::vector<Vector3> w(n);
        for (std::size_t i = 0; i < n; ++i) w[i] = lr.useWorldSpace ? pts[i] : local.MultiplyPoint3x4(pts[i]);
        for (std::size_t i = 0; i < n; ++i) {
            // Goes from 0 to 1 by point number, not by length: five points give 0, 0.25, 0.5, 0.75
            // and 1 however far apart they lie. Width, colour and the texture's u follow it.
            float f = n > 1 ? float(i) / float(n - 1) : 0;
            // The direction at a point runs from the one before to the one after, which spreads a
            // bend evenly over both segments. The clamped indices make the two ends use their
            // single segment.
            Vector3 tangent = (w[std::min(i + 1, n - 1)] - w[i == 0 ? 0 : i - 1]).normalized();
            Vector3 toCam = (v.pos - w[i]).normalized();
            Vector3 side = Vector3::Cross(tangent, toCam).normalized();
            // Where the line points straight at the camera, or neighbouring points coincide, the
            // cross product has no usable direction; the camera's right still gives the strip a
            // width.
            if (side.sqrMagnitude() < 1e-8f) side = v.right;
            // Halved because the point lies in the middle of the strip: from width 0.2 to 0.1,
            // halfway along, the edges are 0.075 to either side.
            float half = (lr.startWidth + (lr.endWidth - lr.startWidth) * f) * 0.5f;
            Color col = Color::Lerp(lr.startColor, lr.endColor, f);
            Color32 c32 = Bytes(col);
            Vector3 a = w[i] - side * half, b = w[i] + side * half;
            verts.push_back({a.x, a.y, a.z, toCam.x, toCam.y, toCam.z, f, 0, c32.r, c32.g, c32.b, c32.a});
            verts.push_back({b.x, b.y, b.z, toCam.x, toCam.y, toCam.z, f, 1, c32.r, c32.g, c32.b, c32.a});
            if (i + 1 < n) {
                // Each point has two vertices, so segment i joins pair 2i to pair 2i + 2: segment
                // 1 adds 2, 3, 5 and 2, 5, 4. Neighbouring segments share a pair, which leaves no
                // gap at a bend.
                auto k = std::uint32_t(i * 2);
                for (std::uint32_t j : {k, k + 1, k + 3, k, k + 3, k + 2}) idx.push_back(j);
            }
        }
        GlMaterial m = lr.sharedMaterial() ? *it.mat : GlMaterial{};
        m.unlit = true;
        m.transparent = true;
        m.cull = 0;
        c.lit.DrawStreamed(c, m);
    }

    // Draws each flare's position as a point that leaves no trace in colour or depth, and lets a
    // query tell whether any of it passed the depth test. It has to run while the depth buffer
    // holds the opaque world.
    void ProbeFlares(GlContext& c, const GlView& v) {
        if (flares_.empty()) return;
        probe_->Use();
        probe_->Set("uViewProj", v.viewProj);
        // Without this GL ignores the point size a vertex shader writes.
        glEnable(GL_PROGRAM_POINT_SIZE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        for (const FlareItem& f : flares_) {
            if (!LayerMask::Contains(v.camera.cullingMask, f.layer)) continue;
            FlareState& s = flareStates_[f.flare];
            if (s.seen) continue;  // one probe a frame, from the first camera that sees it
            s.seen = true;
            if (!s.query) glGenQueries(1, &s.query);
            if (s.pending) {
                GLint ready = 0;
                // Asks whether the answer is there instead of waiting for it. Until it is, the
                // last known visibility stands and no new probe starts.
                glGetQueryObjectiv(s.query, GL_QUERY_RESULT_AVAILABLE, &ready);
                if (ready) {
                    GLuint passed = 0;
                    glGetQueryObjectuiv(s.query, GL_QUERY_RESULT, &passed);
                    s.visible = passed != 0;
                    s.pending = false;
                }
            }
            Vector4 clip = v.viewProj * Vector4(f.pos.x, f.pos.y, f.pos.z, 1);
            // A point is in the picture when x and y lie between -w and w: x = 3 with w = 2 is
            // outside. A w of 0 or less means it is not in front of the camera.
            bool inView = clip.w > 0 && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w;
            if (!inView) {
                s.visible = false;
                continue;
            }
            if (!s.pending) {
                GlVertex point{f.pos.x, f.pos.y, f.pos.z, 0, 0, 0, 0, 0, 255, 255, 255, 255};
                std::uint32_t i0 = 0;
                glBeginQuery(GL_ANY_SAMPLES_PASSED, s.query);
                c.stream.Upload(&point, 1, &i0, 1);
                c.stream.DrawIndexed(0, 1, GL_POINTS);
                glEndQuery(GL_ANY_SAMPLES_PASSED);
                s.pending = true;
                c.stats.drawCalls++;
            }
        }
        // The masks apply to everything drawn or cleared later, so they must be put back even when
        // no probe was drawn.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glDisable(GL_PROGRAM_POINT_SIZE);
    }

    void DrawFlares(GlContext& c, const GlView& v) {
        if (flares_.empty()) return;
        auto& verts = c.verts;
        auto& idx = c.idx;
        verts.clear();
        idx.clear();
        float dt = Time::unscaledDeltaTime();
        // At least 1 on each side, so a frame without size cannot cause a division by zero.
        float aspect = float(std::max(1, c.frameWidth)) / float(std::max(1, c.frameHeight));
        for (const FlareItem& f : flares_) {
            if (!LayerMask::Contains(v.camera.cullingMask, f.layer)) continue;
            // Looks the flare up without adding it: one that was not probed has no state and is
            // not drawn.
            auto it = flareStates_.find(f.flare);
            if (it == flareStates_.end()) continue;
            FlareState& s = it->second;
            if (s.fresh && s.pending) {
                // A flare coming into view shows as it is at once: its first probe is waited for, and it
                // does not fade in from nothing (a picture taken in the first frame has its lamps lit).
                GLuint passed = 0;
                // Reading the result without asking for its availability makes the CPU wait for
                // the GPU. The fresh flag limits this to a flare's first time through here.
                glGetQueryObjectuiv(s.query, GL_QUERY_RESULT, &passed);
                s.visible = passed != 0;
                s.pending = false;
                s.fade = s.visible ? 1.0f : 0.0f;
            }
            s.fresh = false;
            float goal = s.visible ? 1.0f : 0.0f;
            float step = std::max(0.0f, f.flare->fadeSpeed) * dt;
            // Moves towards the goal by at most step and stops exactly on it: with a speed of 3
            // and 0.1 s, from 0.9 to 1 and not to 1.2. A speed of 0 or less jumps there at once.
            s.fade = f.flare->fadeSpeed <= 0 ? goal : s.fade + std::clamp(goal - s.fade, -step, step);
            if (s.fade <= 0.001f || f.flare->brightness <= 0) continue;
            Vector4 clip = v.viewProj * Vector4(f.pos.x, f.pos.y, f.pos.z, 1);
            // Dividing by a negative w would mirror a point behind the camera into the picture.
            if (clip.w <= 0) continue;
            float x = clip.x / clip.w, y = clip.y / clip.w;
            float size = 0.12f * std::min(f.flare->brightness, 4.0f);
            // Half the width and height in screen coordinates from -1 to 1. The width is divided
            // by the aspect to look square: at 16:9, 0.12 high becomes 0.0675 wide.
            float sx = size / aspect, sy = size;
            Color col = f.flare->color;
            // Brightness below 1 also dims the flare; above 1 it only makes it larger, up to 4.
            col.a = std::clamp(s.fade * std::min(f.flare->brightness, 1.0f), 0.0f, 1.0f);
            Color32 c32 = Bytes(col);
            auto base = std::uint32_t(verts.size());
            float q[4][4] = {{x - sx, y - sy, 0, 0}, {x - sx, y + sy, 0, 1}, {x + sx, y + sy, 1, 1}, {x + sx, y - sy, 1, 0}};
            for (auto& p : q) verts.push_back({p[0], p[1], 0, 0, 0, 0, p[2], p[3], c32.r, c32.g, c32.b, c32.a});
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
            c.stats.flares++;
        }
        if (idx.empty()) return;
        flare_->Use();
        // The probe has already settled what is hidden, so the glow may spill over things nearer
        // than its lamp.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // This blend leaves the source alpha out, so the fade carried in it shows only through
        // what the fragment shader does with it.
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
        c.stream.Draw(verts, idx);
        c.stats.drawCalls++;
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    std::unique_ptr<GlProgram> flare_, probe_;
    std::vector<ParticleItem> particles_;
    std::vector<LineItem> lines_;
    std::vector<FlareItem> flares_;
    // The flare's address is only a key here and is not followed, so an entry may outlast its
    // flare until EndFrame drops it.
    std::unordered_map<const LensFlare*, FlareState> flareStates_;
};

}  // namespace

std::unique_ptr<GlPass> MakeParticlePass(GlContext&) { return std::make_unique<GlParticlePass>(); }

}  // namespace engine

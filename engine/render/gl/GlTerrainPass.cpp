// Terrains: per camera their chunks at the detail its distance picks (GlTerrain), cast into the shadow
// map at no finer a detail than shadows need, and drawn first of the opaque world, layers blended by
// their splat weights.
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlTerrain.h"
#include "engine/terrain/Terrain.h"

namespace engine {

namespace {

// Gather lists the terrains once, then Prepare fills chunks_ for one camera, and CastShadows and
// DrawOpaque read it. chunks_ holds a single view at a time, so both must run before Prepare is
// called for the next camera. The items hold plain pointers, so the terrains must outlive the
// passes that follow Gather.
class GlTerrainPass : public GlPass {
public:
    explicit GlTerrainPass(GlContext& c)
        : terrains_(c.res),
          program_(std::make_unique<GlProgram>("terrain", glsl::kLitVertex,
                                               (std::string(glsl::kLightingCommon) + glsl::kTerrainMain).c_str())) {
        program_->Use();
        // A sampler's unit is stored in the program, so setting it once here lasts for every
        // frame.
        program_->Set("uShadowMap", kUnitShadow);
        glUseProgram(0);
    }

    void Gather(GlContext&) override {
        items_.clear();
        for (Terrain* t : Terrain::activeTerrains())
            if (t->terrainData()) items_.push_back({t, t->gameObject()->layer});
    }

    void Prepare(GlContext&, GlView& v) override {
        chunks_.clear();
        for (Item& t : items_) {
            // Ranges are kept as indices because chunks_ may reallocate while it grows. A terrain
            // the camera's mask leaves out gets a count of 0: after one with 16 chunks, it has
            // first 16 and count 0.
            t.first = chunks_.size();
            if (LayerMask::Contains(v.camera.cullingMask, t.layer)) terrains_.Prepare(*t.terrain, v.pos, chunks_);
            t.count = chunks_.size() - t.first;
        }
    }

    void CastShadows(GlContext& c, const GlView&, const GlShadowCast& s) override {
        // The depth program is shared with the world pass, which sets these two for its cut-out
        // materials, so they are put back to plain solid casting here.
        s.depth.Set("uCutoff", -1.0f);
        s.depth.Set("uHasMainTex", 0);
        for (const Item& t : items_) {
            if (!LayerMask::Contains(s.cullingMask, t.layer)) continue;
            // Only the position is applied, matching the origin Prepare measures distances from; a
            // terrain's rotation and scale have no effect.
            s.depth.Set("uModel", Matrix4x4::Translate(t.terrain->GetPosition()));
            for (std::size_t i = t.first; i < t.first + t.count; ++i) {
                const TerrainChunkDraw& ch = chunks_[i];
                // Tested against the shadow box and not the camera's frustum, as ground outside
                // the view can still cast into it.
                if (!s.box.Sees(ch.center, ch.radius)) continue;
                glBindVertexArray(ch.shadowVao);
                glDrawElements(GL_TRIANGLES, ch.shadowIndexCount, GL_UNSIGNED_INT, nullptr);
                c.stats.drawCalls++;
                c.stats.shadowCasters++;
                c.stats.shadowTriangles += ch.shadowIndexCount / 3;
            }
        }
        glBindVertexArray(0);
    }

    void DrawOpaque(GlContext& c, GlView& v) override {
        if (chunks_.empty()) return;
        GlProgram& p = *program_;
        c.lit.FrameUniforms(c, v, p);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // Skirts hang both ways: draw both sides.
        glDisable(GL_CULL_FACE);
        // The model matrix is a pure translation, which leaves normals as they are.
        p.Set("uNormalMat", Matrix4x4::identity());
        p.Set("uMainTexST", Vector4(1, 1, 0, 0));
        p.Set("uReceiveShadows", 1);
        for (const Item& t : items_) {
            if (t.count == 0) continue;
            terrains_.BindMaterial(*t.terrain, p, kUnitTerrain);
            p.Set("uModel", Matrix4x4::Translate(t.terrain->GetPosition()));
            for (std::size_t i = t.first; i < t.first + t.count; ++i) {
                const TerrainChunkDraw& ch = chunks_[i];
                if (!v.frustum.Sees(ch.center, ch.radius)) {
                    c.stats.culled++;
                    continue;
                }
                glBindVertexArray(ch.vao);
                glDrawElements(GL_TRIANGLES, ch.indexCount, GL_UNSIGNED_INT, nullptr);
                c.stats.drawCalls++;
                c.stats.triangles += ch.indexCount / 3;
                c.stats.terrainChunks++;
            }
        }
        glBindVertexArray(0);
    }

    void EndFrame(GlContext& c, bool collect) override {
        if (collect) terrains_.Collect();
        // Taking the count also resets it, so this is the sum over all cameras since the last
        // EndFrame. It runs after every frame, whether or not anything is collected.
        c.stats.terrainRebuilds = terrains_.TakeRebuilt();
    }

private:
    struct Item {
        Terrain* terrain;
        int layer;
        std::size_t first = 0, count = 0;  // its chunks in chunks_
    };
    GlTerrains terrains_;
    std::unique_ptr<GlProgram> program_;
    std::vector<Item> items_;
    std::vector<TerrainChunkDraw> chunks_;
};

}  // namespace

std::unique_ptr<GlPass> MakeTerrainPass(GlContext& c) { return std::make_unique<GlTerrainPass>(c); }

}  // namespace engine

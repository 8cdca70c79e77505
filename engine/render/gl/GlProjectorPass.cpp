// Projectors: what each throws (its material's colour and picture) drawn again over the opaque meshes
// it reaches, blended onto them.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Effects.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {

// Gather lists the projectors that have a material. DrawOnOpaque then takes those whose layer the
// camera's culling mask admits and redraws the opaque submeshes inside their frustum. It needs
// v.opaque filled and the depth of those meshes already in the buffer.
class GlProjectorPass : public GlPass {
public:
    GlProjectorPass() : program_(std::make_unique<GlProgram>("projector", glsl::kProjectorVertex, glsl::kProjectorFragment)) {
        // glUniform writes to the program in use, so it is bound for this one-time sampler setup.
        program_->Use();
        program_->Set("uMainTex", kUnitMain);
        glUseProgram(0);
    }

    void Gather(GlContext&) override {
        items_.clear();
        for (Projector* pr : DrawList<Projector>::members())
            if (pr->material) items_.push_back({pr, pr->gameObject()->layer});
    }

    void DrawOnOpaque(GlContext& c, GlView& v) override {
        if (items_.empty()) return;
        GlProgram& p = *program_;
        p.Use();
        p.Set("uViewProj", v.viewProj);
        glEnable(GL_BLEND);
        // Alpha has its own factors so an opaque target stays opaque: source 0.5 over 1 gives 0.5
        // + 1 * 0.5 = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The redrawn triangles lie at depths already stored; the negative offset pulls them
        // nearer so they pass the test despite rounding.
        glPolygonOffset(-1, -2);
        glDisable(GL_CULL_FACE);
        for (const Item& it : items_) {
            Projector& pr = *it.projector;
            if (!LayerMask::Contains(v.camera.cullingMask, it.layer)) continue;
            Transform* t = pr.transform();
            // The object's scale is left out, so it cannot stretch the projection. The flip turns
            // local z 5 into -5, as GL view space looks along -z.
            Matrix4x4 pv = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
            // Keeps near above 0 and far beyond near: 0 and 0 become 0.001 and 0.002.
            float nearZ = std::max(0.001f, pr.nearClipPlane), farZ = std::max(nearZ + 0.001f, pr.farClipPlane);
            Matrix4x4 pp = pr.orthographic ? Matrix4x4::Ortho(-pr.orthographicSize * pr.aspectRatio, pr.orthographicSize * pr.aspectRatio,
                                                              -pr.orthographicSize, pr.orthographicSize, nearZ, farZ)
                                           : Matrix4x4::Perspective(pr.fieldOfView, std::max(0.01f, pr.aspectRatio), nearZ, farZ);
            Matrix4x4 projector = pp * pv;
            // Built from the same matrix the shader gets, so culling and picture cover the same
            // volume.
            Frustum reach(projector);
            const GlMaterial& m = c.materials.Get(pr.material);
            p.Set("uProjector", projector);
            p.Set("uColor", m.color);
            GLuint tex = c.res.Texture(m.mainTex);
            p.Set("uHasMainTex", tex ? 1 : 0);
            glActiveTexture(GL_TEXTURE0 + kUnitMain);
            // White is bound when there is no picture, so the sampler still has a texture to read.
            glBindTexture(GL_TEXTURE_2D, tex ? tex : c.res.White());
            for (const GlMeshItem* mi : v.opaque) {
                if (LayerMask::Contains(pr.ignoreLayers, mi->layer) || !reach.Sees(mi->center, mi->radius)) continue;
                p.Set("uModel", mi->model);
                const auto& r = mi->mesh->submeshes[std::size_t(mi->submesh)];
                glBindVertexArray(mi->mesh->vao);
                // Indices are 4 bytes each, so first = 6 starts at byte 24.
                glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(std::size_t(r.first) * 4));
                c.stats.drawCalls++;
            }
        }
        glBindVertexArray(0);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

private:
    struct Item {
        Projector* projector;
        int layer;
    };
    std::unique_ptr<GlProgram> program_;
    std::vector<Item> items_;
};

}  // namespace

std::unique_ptr<GlPass> MakeProjectorPass(GlContext&) { return std::make_unique<GlProjectorPass>(); }

}  // namespace engine

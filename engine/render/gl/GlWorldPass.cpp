// The world's meshes: every enabled mesh renderer's sub-meshes with their materials, culled per camera
// into opaque and see-through ones; the opaque ones cast shadows and are drawn by queue, then material.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"

namespace engine {

namespace {

// The largest stretch along any axis, so a bounding sphere scaled by it still covers the mesh.
// Mirroring makes a scale negative, hence the absolute values: (1, -3, 2) gives 3.
float MaxScale(const Matrix4x4& m) {
    Vector3 s = m.lossyScale();
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

// Gather fills the context's mesh list once, and Prepare sorts pointers into it into the view's
// two lists. Those pointers break if the list grows or is cleared, so no Gather may run between a
// view's Prepare and its drawing. The see-through list is only filled here; the transparent pass
// draws it.
class GlWorldPass : public GlPass {
public:
    void Gather(GlContext& c) override {
        c.meshes.clear();
        for (MeshRenderer* mr : DrawList<MeshRenderer>::members()) Collect(c, *mr);
    }

    void Prepare(GlContext& c, GlView& v) override {
        v.opaque.clear();
        v.transparent.clear();
        for (const GlMeshItem& m : c.meshes) {
            // Meshes that only cast stay in the context's list, where CastShadows still finds
            // them.
            if (m.shadowOnly || !LayerMask::Contains(v.camera.cullingMask, m.layer)) continue;
            if (!v.frustum.Sees(m.center, m.radius)) {
                c.stats.culled++;
                continue;
            }
            (m.mat->transparent ? v.transparent : v.opaque).push_back(&m);
        }
        // Grouping by material within a queue puts draws that share state side by side. Materials
        // compare by address, so their order means nothing in itself; the stable sort keeps meshes
        // of one material in Gather order.
        std::stable_sort(v.opaque.begin(), v.opaque.end(), [](const GlMeshItem* a, const GlMeshItem* b) {
            if (a->mat->queue != b->mat->queue) return a->mat->queue < b->mat->queue;
            return a->mat < b->mat;
        });
    }

    void CastShadows(GlContext& c, const GlView&, const GlShadowCast& s) override {
        // Starts empty so that the first caster sets the cutoff uniforms, whatever another pass
        // left in the shared depth program.
        const GlMaterial* last = nullptr;
        for (const GlMeshItem& m : c.meshes) {
            if (!m.cast || m.mat->transparent || !LayerMask::Contains(s.cullingMask, m.layer)) continue;
            if (!s.box.Sees(m.center, m.radius)) continue;
            if (m.mat != last) {
                last = m.mat;
                // Cutting holes needs both a cutoff of 0 or more and a texture to read alpha from;
                // anything else casts as solid.
                bool cut = m.mat->cutoff >= 0 && m.mat->mainTex;
                s.depth.Set("uCutoff", cut ? m.mat->cutoff : -1.0f);
                s.depth.Set("uHasMainTex", cut ? 1 : 0);
                if (cut) {
                    glActiveTexture(GL_TEXTURE0 + kUnitMain);
                    glBindTexture(GL_TEXTURE_2D, c.res.Texture(m.mat->mainTex));
                }
            }
            s.depth.Set("uModel", m.model);
            const auto& r = m.mesh->submeshes[std::size_t(m.submesh)];
            glBindVertexArray(m.mesh->vao);
            // The offset is in bytes and an index takes four: a sub-mesh that starts at index 300
            // begins at byte 1200.
            glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(std::size_t(r.first) * 4));
            c.stats.drawCalls++;
            c.stats.shadowCasters++;
            c.stats.shadowTriangles += r.count / 3;
        }
        glBindVertexArray(0);
    }

    void DrawOpaque(GlContext& c, GlView& v) override {
        c.lit.FrameUniforms(c, v, c.lit.program());
        c.lit.Forget();
        for (const GlMeshItem* m : v.opaque) {
            c.lit.Use(c, *m->mat);
            c.lit.DrawMesh(c, *m);
        }
    }

private:
    // Adds one item for each sub-mesh that has indices, all sharing the renderer's transform,
    // bounds and flags. A renderer without a filter or a GPU mesh adds none.
    static void Collect(GlContext& c, MeshRenderer& mr) {
        auto* filter = mr.GetComponent<MeshFilter>();
        if (!filter) return;
        MeshPtr mesh = filter->sharedMesh();
        const GlMesh* gm = c.res.Mesh(mesh);
        if (!gm) return;
        Matrix4x4 model = mr.transform()->localToWorldMatrix();
        Bounds b = mesh->bounds();
        GlMeshItem base;
        base.mesh = gm;
        base.model = model;
        // The inverse transpose keeps normals at right angles to surfaces under uneven scale:
        // stretching x by 2 scales a normal's x by 0.5.
        base.normal = model.inverse().transpose();
        base.center = model.MultiplyPoint3x4(b.center);
        // The sphere covers the whole mesh, so its sub-meshes are culled alike. Extents of (1, 2,
        // 2) have length 3, and at scale 2 the radius is 6.
        base.radius = b.extents.magnitude() * MaxScale(model);
        base.layer = mr.gameObject()->layer;
        base.cast = mr.shadowCastingMode != ShadowCastingMode::Off;
        base.shadowOnly = mr.shadowCastingMode == ShadowCastingMode::ShadowsOnly;
        base.receive = mr.receiveShadows;
        const auto& mats = mr.sharedMaterials();
        for (std::size_t s = 0; s < gm->submeshes.size(); ++s) {
            if (gm->submeshes[s].count == 0) continue;
            GlMeshItem item = base;
            item.submesh = int(s);
            // Sub-meshes past the material list take the last material, as the platform does.
            MaterialPtr m = mats.empty() ? nullptr : mats[std::min(s, mats.size() - 1)];
            // The item keeps the material's address, so that entry must stay in place for as long
            // as the mesh list is used.
            item.mat = &c.materials.Get(m);
            c.meshes.push_back(item);
        }
    }
};

}  // namespace

std::unique_ptr<GlPass> MakeWorldPass(GlContext&) { return std::make_unique<GlWorldPass>(); }

}  // namespace engine

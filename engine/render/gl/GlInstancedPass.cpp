// Instanced meshes (grass, trees, stones): each renderer's copies sorted into square cells, one vertex
// array a cell with the copies' positions, sizes and turns as per-instance attributes. A cell is drawn
// in one call when the camera's frustum holds it and it lies within the renderer's fade distance; the
// vertex shader shrinks copies into the ground as they near that distance. They cast no shadows: a
// thousand tufts in the shadow map would cost more than they show.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/InstancedMesh.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlInstancedShaders.h"
#include "engine/render/gl/GlShaders.h"

namespace engine {

namespace {

// One copy as the GPU reads it: Build points attribute 5 at the first four floats and attribute 6
// at the last two, so the field order and those pointers must change together.
struct InstanceData {
    float x, y, z, scale, cosYaw, sinYaw;
};

// Gather refreshes the batches and lists the drawable renderers, Prepare picks the cells one view
// can see, DrawOpaque draws them, and EndFrame drops batches that went unused. visible_ points
// into drawn_ and into the batches' cells, so neither may change between Prepare and DrawOpaque.
class GlInstancedPass : public GlPass {
public:
    GlInstancedPass()
        : program_(std::make_unique<GlProgram>(
              "instanced", glsl::kInstancedVertex,
              (std::string(glsl::kLightingCommon) + glsl::kInstancedMain).c_str())) {
        program_->Use();
        program_->Set("uShadowMap", kUnitShadow);
        glUseProgram(0);
    }
    ~GlInstancedPass() override {
        // The map's destruction would not release GL objects, so they are deleted here, while the
        // context must still be current.
        for (auto& [r, b] : batches_) Free(b);
    }

    void Gather(GlContext& c) override {
        drawn_.clear();
        for (InstancedMeshRenderer* r : DrawList<InstancedMeshRenderer>::members()) {
            if (!r->mesh || r->instances().empty()) continue;
            const GlMesh* gm = c.res.Mesh(r->mesh);
            // Only the first sub-mesh is drawn, so a mesh whose first one is empty is skipped.
            if (!gm || gm->submeshes.empty() || gm->submeshes[0].count == 0) continue;
            // References into an unordered_map survive later insertions, so the pointer kept in
            // drawn_ holds while other renderers add batches.
            Batch& b = batches_[r];
            // The cells' vertex arrays refer to the mesh's buffers, so a new mesh upload calls for
            // a rebuild just as changed instances do.
            if (b.version != r->version() || b.vbo != gm->vbo || b.meshVersion != gm->version) Build(b, *r, *gm);
            b.seen = true;
            drawn_.push_back({r, &b, &c.materials.Get(r->sharedMaterial())});
        }
    }

    void Prepare(GlContext& c, GlView& v) override {
        visible_.clear();
        for (const Drawn& d : drawn_) {
            if (!LayerMask::Contains(v.camera.cullingMask, d.renderer->gameObject()->layer)) continue;
            for (const Cell& cell : d.batch->cells) {
                // Measures to the near side of the cell's sphere: with its centre 70 away and a
                // radius of 15, a cell stays in for a fadeEnd of 60, since copies may be only 55
                // away.
                if ((cell.center - v.pos).magnitude() - cell.radius > d.renderer->fadeEnd ||
                    !v.frustum.Sees(cell.center, cell.radius)) {
                    c.stats.culled++;
                    continue;
                }
                visible_.push_back({&d, &cell});
            }
        }
    }

    void DrawOpaque(GlContext& c, GlView& v) override {
        if (visible_.empty()) return;
        GlProgram& p = *program_;
        c.lit.FrameUniforms(c, v, p);
        const Drawn* last = nullptr;
        for (const Visible& vis : visible_) {
            const Drawn& d = *vis.drawn;
            // Prepare lists a renderer's cells in a row, so uniforms and cull state are set once
            // per renderer, not once per cell.
            if (&d != last) {
                last = &d;
                p.Set("uColor", d.mat->color);
                p.Set("uGloss", d.mat->gloss);
                // The end is kept at least 0.01 past the start, so equal values still give the
                // fade some width.
                p.Set("uFade", Vector4(d.renderer->fadeStart, std::max(d.renderer->fadeEnd, d.renderer->fadeStart + 0.01f),
                                       d.renderer->sway, 0));
                p.Set("uReceiveShadows", d.renderer->receiveShadows ? 1 : 0);
                // 0 draws both sides, 1 hides front faces, and other values hide back faces.
                if (d.mat->cull == 0) {
                    glDisable(GL_CULL_FACE);
                } else {
                    glEnable(GL_CULL_FACE);
                    glCullFace(d.mat->cull == 1 ? GL_FRONT : GL_BACK);
                }
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            glBindVertexArray(vis.cell->vao);
            glDrawElementsInstanced(GL_TRIANGLES, d.batch->indexCount, GL_UNSIGNED_INT, nullptr, vis.cell->count);
            c.stats.drawCalls++;
            // Counts each copy: 12 indices drawn 50 times add 4 * 50 = 200 triangles.
            c.stats.triangles += d.batch->indexCount / 3 * vis.cell->count;
        }
        glBindVertexArray(0);
        // The lit program's material state is no longer what it last applied.
        c.lit.Forget();
    }

    void EndFrame(GlContext&, bool collect) override {
        // Marks build up over the frames between collections, so a renderer gathered in one of
        // them keeps its batch.
        if (!collect) return;
        for (auto it = batches_.begin(); it != batches_.end();) {
            if (!it->second.seen) {
                Free(it->second);
                it = batches_.erase(it);
            } else {
                it->second.seen = false;
                ++it;
            }
        }
    }

private:
    // The copies in one square of the ground: `buffer` holds their InstanceData, `vao` joins it to
    // the mesh's buffers, and the centre and radius serve culling.
    struct Cell {
        GLuint vao = 0, buffer = 0;
        int count = 0;
        Vector3 center;
        float radius = 0;
    };
    // Owns the GL objects of its cells, but not vbo, which is kept only to notice when the mesh
    // gets another buffer.
    struct Batch {
        std::uint64_t version = ~0ull, meshVersion = ~0ull;
        GLuint vbo = 0;
        GLsizei indexCount = 0;
        std::vector<Cell> cells;
        bool seen = false;
    };
    struct Drawn {
        const InstancedMeshRenderer* renderer;
        Batch* batch;
        const GlMaterial* mat;
    };
    struct Visible {
        const Drawn* drawn;
        const Cell* cell;
    };

    static void Free(Batch& b) {
        for (Cell& cell : b.cells) {
            glDeleteVertexArrays(1, &cell.vao);
            glDeleteBuffers(1, &cell.buffer);
        }
        b.cells.clear();
    }

    static void Build(Batch& b, const InstancedMeshRenderer& r, const GlMesh& gm) {
        Free(b);
        b.version = r.version();
        b.meshVersion = gm.version;
        b.vbo = gm.vbo;
        b.indexCount = gm.submeshes[0].count;
        // A floor of 1 keeps the divisions below away from zero and negative sizes.
        const float size = std::max(r.cellSize, 1.0f);
        // Half the diagonal of the mesh's box, a length that no yaw changes; scaled by each copy's
        // size, it pads the cell's box.
        const float reach = r.mesh->bounds().extents.magnitude();
        std::map<std::pair<int, int>, std::vector<InstanceData>> cells;
        std::map<std::pair<int, int>, std::pair<Vector3, Vector3>> extent;
        for (const MeshInstance& i : r.instances()) {
            // Floor, not a plain cast, keeps the cells either side of zero apart: at size 10, x =
            // -3 falls in cell -1 and x = 3 in cell 0.
            const auto key = std::make_pair(int(std::floor(i.position.x / size)), int(std::floor(i.position.z / size)));
            const float yaw = i.yawDegrees * 3.14159265f / 180.0f;
            cells[key].push_back({i.position.x, i.position.y, i.position.z, i.scale, std::cos(yaw), std::sin(yaw)});
            const Vector3 lo = i.position - Vector3::one() * (reach * i.scale),
                          hi = i.position + Vector3::one() * (reach * i.scale);
            // emplace leaves an existing entry alone, so the first copy sets the cell's box and
            // later ones widen it.
            auto [at, fresh] = extent.emplace(key, std::make_pair(lo, hi));
            if (!fresh) at->second = {Vector3::Min(at->second.first, lo), Vector3::Max(at->second.second, hi)};
        }
        for (auto& [key, list] : cells) {
            Cell cell;
            cell.count = int(list.size());
            const auto& [lo, hi] = extent[key];
            cell.center = (lo + hi) * 0.5f;
            // The sphere through the box's corners: a box of 6 by 2 by 3 has a diagonal of 7, so
            // the radius is 3.5.
            cell.radius = (hi - lo).magnitude() * 0.5f;
            glGenVertexArrays(1, &cell.vao);
            glBindVertexArray(cell.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gm.vbo);
            SetGlVertexLayout();
            // The vertex array records this binding, so it must be made while the array is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gm.ibo);
            glGenBuffers(1, &cell.buffer);
            // An attribute pointer takes the array buffer bound at the time of its call, so the
            // mesh's layout is set before this binding replaces the mesh's buffer.
            glBindBuffer(GL_ARRAY_BUFFER, cell.buffer);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(InstanceData)), list.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), nullptr);
            // Advances once per copy instead of once per vertex.
            glVertexAttribDivisor(5, 1);
            glEnableVertexAttribArray(6);
            glVertexAttribPointer(6, 2, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<const void*>(offsetof(InstanceData, cosYaw)));
            glVertexAttribDivisor(6, 1);
            glBindVertexArray(0);
            b.cells.push_back(cell);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    std::unique_ptr<GlProgram> program_;
    // The key serves for lookup only and is never followed, so a batch can outlast its renderer
    // until the next collection.
    std::unordered_map<const InstancedMeshRenderer*, Batch> batches_;
    std::vector<Drawn> drawn_;
    std::vector<Visible> visible_;
};

}  // namespace

std::unique_ptr<GlPass> MakeInstancedPass(GlContext&) { return std::make_unique<GlInstancedPass>(); }

}  // namespace engine

// See-through meshes (glass, water, skid marks): sorted back to front with the other passes'
// see-through things and drawn blended over the opaque world, without writing depth.
#include "engine/render/gl/GlPass.h"

namespace engine {

namespace {

class GlTransparentPass : public GlPass {
public:
    void AddBlended(GlContext&, GlView& v, std::vector<GlBlended>& out) override {
        for (std::size_t i = 0; i < v.transparent.size(); ++i)
            out.push_back({(v.transparent[i]->center - v.pos).sqrMagnitude(), v.transparent[i]->mat->queue, this, i});
    }

    void DrawBlended(GlContext& c, GlView& v, std::size_t index) override {
        const GlMeshItem& m = *v.transparent[index];
        c.lit.Use(c, *m.mat);
        c.lit.DrawMesh(c, m);
    }
};

}  // namespace

std::unique_ptr<GlPass> MakeTransparentPass(GlContext&) { return std::make_unique<GlTransparentPass>(); }

}  // namespace engine

// Widgets, drawn by the UI cameras on their layers: the quads UiBuilder lays out in drawing order,
// batch by batch, blended over what the cameras before drew.
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/gl/GlPass.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/UiBatch.h"

namespace engine {

namespace {

// Gather takes a snapshot of the widgets and their layers, and DrawUi filters it by each camera's
// mask, has the builder lay out the quads, and draws them from one upload. geometry_ is cleared
// and refilled for each camera, so it is valid only within a single DrawUi call.
class GlUiPass : public GlPass {
public:
    GlUiPass() : program_(std::make_unique<GlProgram>("ui", glsl::kUiVertex, glsl::kUiFragment)) {
        program_->Use();
        program_->Set("uTex", kUnitMain);
        glUseProgram(0);
    }

    void Gather(GlContext&) override {
        widgets_.clear();
        for (UIWidget* w : DrawList<UIWidget>::members()) widgets_.push_back({w, w->gameObject()->layer});
    }

    void DrawUi(GlContext& c, GlView& v) override {
        std::vector<UIWidget*> mine;
        for (const Item& w : widgets_)
            if (LayerMask::Contains(v.camera.cullingMask, w.layer)) mine.push_back(w.widget);
        if (mine.empty()) return;
        geometry_.Clear();
        builder_.Build(std::move(mine), v.viewProj, v.width, v.height, geometry_);
        c.stats.widgets += geometry_.widgets;
        c.stats.glyphs += geometry_.glyphs;
        if (geometry_.indices.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Alpha is blended apart from colour so that the target's coverage adds up: 0.5 over 0.5
        // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GlProgram& p = *program_;
        p.Use();
        p.Set("uViewProj", v.viewProj);
        c.stream.Upload(geometry_.vertices.data(), geometry_.vertices.size(), geometry_.indices.data(),
                        geometry_.indices.size());
        glActiveTexture(GL_TEXTURE0 + kUnitMain);
        for (const UiDrawBatch& b : geometry_.batches) {
            if (b.indexCount == 0) continue;
            // Mode 0 draws a texture, with white in place of a missing one, mode 1 glyphs from the
            // font atlas, and mode 2 binds no texture at all.
            int mode = 2;
            if (b.kind == UiDrawBatch::Kind::Glyphs) {
                glBindTexture(GL_TEXTURE_2D, c.res.Glyphs(fonts_.atlas()));
                mode = 1;
            } else if (b.kind == UiDrawBatch::Kind::Texture) {
                GLuint t = c.res.Texture(b.texture);
                glBindTexture(GL_TEXTURE_2D, t ? t : c.res.White());
                mode = 0;
            }
            p.Set("uMode", mode);
            c.stream.DrawIndexed(b.firstIndex, b.indexCount);
            c.stats.drawCalls++;
            c.stats.triangles += int(b.indexCount / 3);
        }
        // Depth writes must come back on, as glClear leaves the depth buffer untouched while they
        // are off.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Cached label layouts of widgets that are gone go.
    void EndFrame(GlContext&, bool collect) override {
        if (!collect) return;
        std::vector<UIWidget*> live;
        // Live means listed by the last Gather, so a widget that was not a member of the draw list
        // then loses its cached layout too.
        for (const Item& w : widgets_) live.push_back(w.widget);
        builder_.Forget(live);
    }

private:
    struct Item {
        UIWidget* widget;
        int layer;
    };
    // Declared before builder_, which keeps a use of it: members are built in this order and
    // destroyed in reverse.
    FontLibrary fonts_;
    UiBuilder builder_{fonts_};
    std::unique_ptr<GlProgram> program_;
    UiGeometry geometry_;
    std::vector<Item> widgets_;
};

}  // namespace

std::unique_ptr<GlPass> MakeUiPass(GlContext&) { return std::make_unique<GlUiPass>(); }

}  // namespace engine

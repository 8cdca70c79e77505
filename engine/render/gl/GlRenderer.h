#pragma once
// The OpenGL backend: draws what the running scenes hold, camera by camera in depth order, into an
// off-screen frame (so screenshots read the same pixels whatever the window shows), then shows the
// frame in the window. What it draws is what is on the draw lists (engine/render/DrawList.h).
//
// Per world camera: the sun's shadow map (following QualitySettings: off, hard, soft; resolution and
// distance), the sky or the clear colour, terrains and opaque meshes, projections onto them, then back
// to front the transparent meshes, particles and lines, and last the lens flares. Cameras with a
// UICamera draw the widgets on their layers instead. Cameras with a target texture draw into it first,
// so the frame can show it. Each of these is a pass in a file of its own (GlPass.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int triangles = 0;
    int shadowCasters = 0;
    int shadowTriangles = 0;  // drawn into the sun's shadow map
    int meshes = 0;      // mesh draws that passed culling
    int culled = 0;      // mesh draws outside the view
    int particles = 0;
    int widgets = 0;
    int glyphs = 0;
    int flares = 0;
    int terrainChunks = 0;    // drawn
    int terrainRebuilds = 0;  // chunk meshes made again (new, or their heights changed)
    int meshUploads = 0;
    int textureUploads = 0;
};

class GlRenderer {
public:
    // Needs a current OpenGL 3.3 core context. Throws GlError when a shader does not compile and
    // FontError when the UI font is missing.
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws one frame of the given size (pixels) from the current engine's scenes.
    void DrawFrame(int width, int height);
    // Copies the last frame to the window's framebuffer, scaled to its size.
    void Present(int windowWidth, int windowHeight);
    // The last frame's pixels (rows bottom first, opaque).
    std::shared_ptr<Texture2D> ReadFrame();

    int frameWidth() const;
    int frameHeight() const;
    const RenderStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

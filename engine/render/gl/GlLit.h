#pragma once
// The lit program, which the world's meshes, the see-through ones, particles and lines share, and the
// per-camera lighting it and the terrain program read: the sun, ambient light, fog, the shadow and the
// point and spot lights nearest the camera.
#include <memory>

namespace engine {

class GlProgram;
struct GlContext;
struct GlMaterial;
struct GlMeshItem;
struct GlView;

class GlLit {
public:
    GlLit();
    ~GlLit();
    GlProgram& program() { return *program_; }

    void SunUniforms(const GlContext& c, GlProgram& p, float scale = 1) const;
    // The camera, sun, ambient light, fog, shadow and nearest lights, on p (the lit or terrain program).
    void FrameUniforms(GlContext& c, const GlView& v, GlProgram& p) const;
    // The material's state on the lit program (which it puts in use).
    void Apply(GlContext& c, const GlMaterial& m);
    // Apply, unless m is what was applied last through Use since the last Forget.
    void Use(GlContext& c, const GlMaterial& m);
    void Forget() { applied_ = nullptr; }
    void DrawMesh(GlContext& c, const GlMeshItem& m);
    // The camera-facing geometry in c.verts and c.idx, both sides, with a material of its own.
    void DrawStreamed(GlContext& c, const GlMaterial& m);

private:
    std::unique_ptr<GlProgram> program_;
    const GlMaterial* applied_ = nullptr;
};

}  // namespace engine

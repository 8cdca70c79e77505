#pragma once
// GPU copies of the scene's shared assets. Meshes and textures are uploaded on first use and again
// whenever their version changes; entries whose asset is gone are dropped by Collect().
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/Gl.h"

namespace engine {

class GlyphAtlas;
class RenderTexture;

// The one vertex layout of the backend: position, normal, texture coordinate, colour.
struct GlVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    std::uint8_t r, g, b, a;
};
static_assert(sizeof(GlVertex) == 36);

// Points a bound vertex array's attributes at GlVertex data in the bound array buffer.
void SetGlVertexLayout();

struct GlMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    struct Range {
        GLsizei first = 0, count = 0;
    };
    std::vector<Range> submeshes;
    int vertexCount = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Mesh> source;
};

struct GlTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    int width = 0, height = 0;
    std::weak_ptr<Texture> source;
};

struct UploadCounts {
    int meshes = 0, meshBytes = 0, textures = 0;
};

class GlResources {
public:
    GlResources();
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    // Null for an empty mesh.
    const GlMesh* Mesh(const MeshPtr& mesh);
    // The GL texture of a picture or a render texture (CPU pixels); 0 for null.
    GLuint Texture(const std::shared_ptr<engine::Texture>& texture);
    // A texture whose pixels were drawn on the GPU (a camera's target) is used as it stands.
    void SetGpuTexture(const engine::Texture* texture, GLuint id) { gpuOwned_[texture] = id; }
    void ClearGpuTextures() { gpuOwned_.clear(); }
    GLuint Glyphs(const GlyphAtlas& atlas);
    // 1 x 1 white, for untextured draws.
    GLuint White() const { return white_; }

    // Drops the GPU copies of assets that no longer exist.
    void Collect();
    UploadCounts TakeUploads() {
        UploadCounts u = uploads_;
        uploads_ = {};
        return u;
    }

private:
    void Upload(GlMesh& g, const engine::Mesh& m);
    void Upload(GlTexture& g, const engine::Texture& t);
    std::unordered_map<const engine::Mesh*, GlMesh> meshes_;
    std::unordered_map<const engine::Texture*, GlTexture> textures_;
    std::unordered_map<const engine::Texture*, GLuint> gpuOwned_;
    GLuint glyphs_ = 0;
    std::uint64_t glyphsVersion_ = 0;
    GLuint white_ = 0;
    UploadCounts uploads_;
};

// A buffer for geometry made every frame (particles, lines, widgets, flares): each Draw uploads and
// draws at once.
class GlStream {
public:
    GlStream();
    ~GlStream();
    GlStream(const GlStream&) = delete;
    GlStream& operator=(const GlStream&) = delete;
    void Draw(const std::vector<GlVertex>& vertices, const std::vector<std::uint32_t>& indices,
              GLenum mode = GL_TRIANGLES);
    // Uploads once; then DrawIndexed draws parts of it (batches cut by texture).
    void Upload(const GlVertex* vertices, std::size_t vertexCount, const std::uint32_t* indices,
                std::size_t indexCount);
    void DrawIndexed(std::size_t firstIndex, std::size_t indexCount, GLenum mode = GL_TRIANGLES);

private:
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t vboSize_ = 0, iboSize_ = 0;
};

}  // namespace engine

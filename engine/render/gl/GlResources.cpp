/*
 * Mirrors engine meshes and textures as GL objects, made on first use and uploaded again when the
 * asset's version changes. The caches are keyed by asset address and hold weak pointers, so they
 * do not keep assets alive; Collect frees the entries whose asset is gone. Textures drawn by
 * cameras bypass the cache through gpuOwned_. GlStream is the counterpart for geometry that
 * changes from draw to draw: its buffers are refilled by each Upload and drawn in ranges. Both use
 * the vertex layout set by SetGlVertexLayout.
 */
#include "engine/render/gl/GlResources.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderTexture.h"
#include "engine/render/gl/Text.h"

namespace engine {

namespace {

GLint GlWrap(TextureWrapMode m) {
    switch (m) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Repeat:
        default: return GL_REPEAT;
    }
}

}  // namespace

// Needs the target vertex array and its vertex buffer bound, because GL records the bound buffer
// with each pointer. Slots 0 to 3 match the attribute names GlProgram binds before linking.
void SetGlVertexLayout() {
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GlVertex), at(offsetof(GlVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GlVertex), at(offsetof(GlVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), at(offsetof(GlVertex, u)));
    glEnableVertexAttribArray(3);
    // Colour bytes are normalised, so the shader sees 255 as 1.0 and 128 as about 0.502.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), at(offsetof(GlVertex, r)));
}

GlResources::GlResources() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // With one level only, the default mipmapped filter would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlResources::~GlResources() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // Names in gpuOwned_ are not deleted here; they belong to the renderer's targets.
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    if (glyphs_) glDeleteTextures(1, &glyphs_);
    glDeleteTextures(1, &white_);
}

// Returns null for a missing or empty mesh, without making an entry. The pointer leads into the
// cache, so it must not be used once Collect has erased the entry.
const GlMesh* GlResources::Mesh(const MeshPtr& mesh) {
    if (!mesh || mesh->vertexCount() == 0) return nullptr;
    auto [it, fresh] = meshes_.try_emplace(mesh.get());
    GlMesh& g = it->second;
    // The same address may now hold a different mesh: the old one is gone.
    if (!fresh && g.source.expired()) g.version = 0;
    // The vertex array remembers the attribute pointers and the index buffer, so this setup is
    // done once; later uploads refill the same buffer names.
    if (fresh) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        SetGlVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBindVertexArray(0);
    }
    // Covers a new entry, an edited mesh and the reset to 0 above. The weak pointer is renewed
    // here, so a reused address follows its new owner.
    if (g.version != mesh->version()) {
        g.source = mesh;
        Upload(g, *mesh);
        g.version = mesh->version();
    }
    return &g;
}

void GlResources::Upload(GlMesh& g, const engine::Mesh& m) {
    const auto& pos = m.vertices();
    const auto& nrm = m.normals();
    const auto& uv = m.uv();
    const auto& col = m.colors32();
    std::size_t n = pos.size();
    std::vector<GlVertex> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        GlVertex& o = v[i];
        o.x = pos[i].x;
        o.y = pos[i].y;
        o.z = pos[i].z;
        // A mesh without normals is lit as if it faced up.
        Vector3 nn = i < nrm.size() ? nrm[i] : Vector3::up();
        o.nx = nn.x;
        o.ny = nn.y;
        o.nz = nn.z;
        // Attribute arrays may be shorter than the positions: missing texture coordinates become 0
        // and missing colours white.
        o.u = i < uv.size() ? uv[i].x : 0.0f;
        o.v = i < uv.size() ? uv[i].y : 0.0f;
        Color32 c = i < col.size() ? col[i] : Color32(255, 255, 255, 255);
        o.r = c.r;
        o.g = c.g;
        o.b = c.b;
        o.a = c.a;
    }
    std::vector<std::uint32_t> idx;
    g.submeshes.clear();
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& t = m.GetTriangles(s);
        GlMesh::Range r;
        // Submeshes share one index buffer, one after another: 6 and then 3 indices give the
        // ranges (0, 6) and (6, 3).
        r.first = GLsizei(idx.size());
        r.count = GLsizei(t.size());
        for (int i : t) idx.push_back(std::uint32_t(i));
        g.submeshes.push_back(r);
    }
    g.vertexCount = int(n);
    GLenum usage = m.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Binding the vertex array brings its index buffer along, which the second glBufferData writes
    // to. The vertex buffer binding is not part of that state, so it is bound separately.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(GlVertex)), v.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(std::uint32_t)), idx.data(), usage);
    glBindVertexArray(0);
    uploads_.meshes++;
    uploads_.meshBytes += int(v.size() * sizeof(GlVertex) + idx.size() * 4);
}

// Gives a texture name without binding it on the caller's unit. A null texture gives 0, for which
// the caller has to bind something else, such as White().
GLuint GlResources::Texture(const std::shared_ptr<engine::Texture>& texture) {
    if (!texture) return 0;
    // Checked first: a texture that a camera has drawn this frame lives on the GPU, and its CPU
    // pixels are not uploaded.
    if (auto it = gpuOwned_.find(texture.get()); it != gpuOwned_.end()) return it->second;
    auto [it, fresh] = textures_.try_emplace(texture.get());
    GlTexture& g = it->second;
    // As with meshes, an expired source means the address has a new owner, so the version is reset
    // to make the upload run.
    if (!fresh && g.source.expired()) g.version = 0;
    if (fresh) glGenTextures(1, &g.id);
    if (g.version != texture->version()) {
        g.source = texture;
        Upload(g, *texture);
        g.version = texture->version();
    }
    return g.id;
}

namespace {
// Uploads bind on a unit of their own, so they never disturb what a draw has bound.
class UploadUnit {
public:
    UploadUnit() {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &was_);
        glActiveTexture(GL_TEXTURE15);
    }
    ~UploadUnit() { glActiveTexture(GLenum(was_)); }

private:
    GLint was_ = GL_TEXTURE0;
};
}  // namespace

void GlResources::Upload(GlTexture& g, const engine::Texture& t) {
    UploadUnit unit;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool mips = false;
    if (auto* p = dynamic_cast<const Texture2D*>(&t)) {
        // Pixel rows run bottom first, as GL's texture rows do.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p->width(), p->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     p->GetPixels32().data());
        // Point filtering reads only the base level, so its mipmaps would go unused.
        mips = t.filterMode != FilterMode::Point;
    } else if (auto* r = dynamic_cast<const RenderTexture*>(&t)) {
        const auto& px = r->pixels();
        // Render texture pixels are floats, and the half-float format keeps values above 1 that
        // RGBA8 would clamp.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, r->width(), r->height(), 0, GL_RGBA, GL_FLOAT, px.data());
    } else {
        // Other texture kinds have no pixels to read here, so they become transparent black of the
        // right size.
        std::vector<std::uint8_t> clear(std::size_t(t.width()) * std::size_t(t.height()) * 4, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
    }
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    GLint mag = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // A mipmapped filter on a texture without mipmaps makes it incomplete, hence the plain
    // GL_LINEAR case. Trilinear blends two levels; the last case takes the nearest one.
    GLint min = t.filterMode == FilterMode::Point       ? GL_NEAREST
                : !mips                                 ? GL_LINEAR
                : t.filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                        : GL_LINEAR_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GlWrap(t.wrapMode));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GlWrap(t.wrapMode));
    g.width = t.width();
    g.height = t.height();
    uploads_.textures++;
}

// The texture object is made once and refilled when the atlas version moves on. The caller must
// bind the returned name, as the binding made here is on the upload unit.
GLuint GlResources::Glyphs(const GlyphAtlas& atlas) {
    UploadUnit unit;
    if (!glyphs_) {
        glGenTextures(1, &glyphs_);
        glBindTexture(GL_TEXTURE_2D, glyphs_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (glyphsVersion_ != atlas.version()) {
        glBindTexture(GL_TEXTURE_2D, glyphs_);
        // Glyph pixels are single bytes. Under GL's default alignment of 4, a row of 510 would be
        // read as 512 bytes and the picture would slant.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.size(), atlas.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.pixels().data());
        glyphsVersion_ = atlas.version();
        uploads_.textures++;
    }
    return glyphs_;
}

// Frees GL objects whose asset has expired. erase returns the next entry, so the loop steps
// forward itself only when it keeps one. The white and glyph textures are not tied to an asset and
// stay.
void GlResources::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- stream

GlStream::GlStream() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    SetGlVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBindVertexArray(0);
}

GlStream::~GlStream() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

// Uploads and draws in one go. To draw several ranges from the same data, call Upload once and
// then DrawIndexed for each.
void GlStream::Draw(const std::vector<GlVertex>& v, const std::vector<std::uint32_t>& i, GLenum mode) {
    if (v.empty() || i.empty()) return;
    Upload(v.data(), v.size(), i.data(), i.size());
    DrawIndexed(0, i.size(), mode);
}

// Replaces what the last Upload stored, so ranges of the old data must be drawn before this call.
void GlStream::Upload(const GlVertex* v, std::size_t nv, const std::uint32_t* idx, std::size_t ni) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    std::size_t vb = nv * sizeof(GlVertex), ib = ni * sizeof(std::uint32_t);
    // Orphan the old storage so the driver need not wait for the last draw to finish with it.
    if (vb > vboSize_) vboSize_ = std::max(vb, vboSize_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboSize_), nullptr, GL_STREAM_DRAW);
    if (vb) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vb), v);
    if (ib > iboSize_) iboSize_ = std::max(ib, iboSize_ * 2);
    // Goes to ibo_ through the vertex array bound above, so that must stay bound until the indices
    // are written.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(iboSize_), nullptr, GL_STREAM_DRAW);
    if (ib) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), idx);
    glBindVertexArray(0);
}

// first counts indices, not bytes: 6 becomes offset 24. The range must lie within the last Upload.
void GlStream::DrawIndexed(std::size_t first, std::size_t count, GLenum mode) {
    if (count == 0) return;
    glBindVertexArray(vao_);
    glDrawElements(mode, GLsizei(count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    glBindVertexArray(0);
}

}  // namespace engine

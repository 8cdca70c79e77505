/*
 * Turns heightmaps into chunk meshes and weight maps into splat textures, and keeps both up to
 * date lazily. Change events from a terrain's data only mark things stale: a chunk's version goes
 * up, a rectangle is queued, or the layout is flagged. Prepare then lays out the chunks if needed,
 * picks a level for each by distance and builds the meshes whose version is behind, while
 * BindMaterial uploads the pending weights before it binds textures. Per-terrain state sits in
 * entries keyed by the data's address, and index buffers are shared by all chunks with the same
 * cells and step. All of it needs the GL context current, the destructor included.
 */
#include "engine/render/gl/GlTerrain.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlResources.h"
#include "engine/terrain/Terrain.h"

namespace engine {

namespace {
// A chunk's far side is this fraction of its distance before the next coarser level takes over.
constexpr float kDetail = 0.03f;
}  // namespace

// Makes the one-texel grey texture that stands in for a splat or layer texture that is not there.
// The nearest filter matters: GL's default minifying filter expects mipmaps, and without them the
// texture would be incomplete.
GlTerrains::GlTerrains(GlResources& resources) : res_(resources) {
    glGenTextures(1, &grey_);
    glBindTexture(GL_TEXTURE_2D, grey_);
    const std::uint8_t px[4] = {128, 128, 128, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlTerrains::~GlTerrains() {
    for (auto& [k, e] : entries_) Release(e);
    // Index buffers belong to no single terrain, so Release leaves them alone and they are deleted
    // only here.
    for (auto& [k, i] : indices_) glDeleteBuffers(1, &i.ibo);
    glDeleteTextures(1, &grey_);
}

int GlTerrains::StepFor(float distance, float spacing, int chunkCells) {
    int step = 1;
    while (step < chunkCells && spacing * float(step * 2) <= distance * kDetail) step *= 2;
    return step;
}

// The first power of two whose spacing reaches kShadowCellMetres, unless the chunk's cells stop it
// sooner. Samples 0.2 apart give 0.2, 0.4, then 0.8, so step 4; samples 0.5 or more apart give 1.
int GlTerrains::ShadowStepFor(float spacing, int chunkCells) {
    int step = 1;
    while (step < chunkCells && spacing * float(step) < kShadowCellMetres) step *= 2;
    return step;
}

// Doubles from the smallest size until the chunk is wide enough or the cap is met: at spacing 0.1,
// 32 cells span 3.2 and 64 span 6.4, so it ends at 128. A smaller heightmap limits this to its own
// cells, and the floor of 1 keeps Layout from dividing by zero.
int GlTerrains::ChunkCellsFor(int cells, float spacing) {
    int c = kMinChunkCells;
    while (c < kMaxChunkCells && float(c) * spacing < kChunkMetres) c *= 2;
    return std::max(1, std::min(c, cells));
}

// Frees a terrain's meshes and splat textures but keeps its event connections. Handles go back to
// 0, so a second call deletes nothing twice. The chunks are gone afterwards, so Layout has to run
// before the entry is drawn again.
void GlTerrains::Release(Entry& e) {
    auto release = [](Level& l) {
        if (l.vao) glDeleteVertexArrays(1, &l.vao);
        if (l.vbo) glDeleteBuffers(1, &l.vbo);
        l = Level{};
    };
    for (Chunk& c : e.chunks) {
        for (Level& l : c.levels) release(l);
        release(c.shadow);
    }
    e.chunks.clear();
    for (GLuint& t : e.splat)
        if (t) {
            glDeleteTextures(1, &t);
            t = 0;
        }
}

GlTerrains::Entry& GlTerrains::EntryFor(const std::shared_ptr<TerrainData>& data) {
    auto [it, fresh] = entries_.try_emplace(data.get());
    Entry& e = it->second;
    // The key is a bare address, which the allocator may hand out again once the old data has
    // died. The weak pointer tells the two cases apart, as it stays expired even when the address
    // is reused.
    if (!fresh && e.data.expired()) {
        // Another terrain now lives at this address.
        Release(e);
        e = Entry{};
        fresh = true;
    }
    if (fresh) {
        e.data = data;
        // The handlers keep a pointer to the entry. That holds because an unordered_map never
        // moves its elements when it grows; a container that does would leave these pointers
        // dangling.
        Entry* self = &e;
        e.heights = data->heightsChanged.Subscribe([this, self](const TerrainRect& r) {
            // The chunks whose samples (and the normals at their edges) the write touched.
            int c = self->chunkCells;
            if (c <= 0) return;
            // Neighbouring chunks share their border samples, so one sample can touch two of them:
            // with 32 cells, a write to sample 32 alone gives x0 = 31 / 32 = 0 and x1 = 33 / 32 =
            // 1. Before the first Layout chunksPerSide is 0, which makes x1 -1 and the loops
            // empty.
            int x0 = std::max(0, (r.x - 1) / c), x1 = std::min(self->chunksPerSide - 1, (r.x + r.width) / c);
            int z0 = std::max(0, (r.y - 1) / c), z1 = std::min(self->chunksPerSide - 1, (r.y + r.height) / c);
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    Chunk& ch = self->chunks[std::size_t(z * self->chunksPerSide + x)];
                    // Every level and the shadow mesh compare their built number with this
                    // version, so one increment outdates them all. Nothing is rebuilt until
                    // Prepare picks a level, however many writes come before.
                    ch.version++;
                    ch.range = false;
                }
        });
        e.layout = data->layoutChanged.Subscribe([self] { self->layoutDirty = true; });
        e.alphas = data->alphamapsChanged.Subscribe([self](const TerrainRect& r) { self->alphaDirty.push_back(r); });
    }
    return e;
}

// Cuts the heightmap into chunks from scratch, dropping all meshes. New chunks start at version 1
// with levels built at 0, so each mesh counts as stale. Release has deleted the splat textures
// too, hence the full upload asked for at the end.
void GlTerrains::Layout(Entry& e, const TerrainData& d) {
    Release(e);
    e.resolution = d.heightmapResolution();
    int cells = e.resolution - 1;
    e.chunkCells = ChunkCellsFor(cells, d.heightmapScale().x);
    // Rounded up, so a remainder gets a chunk of its own: 512 cells in chunks of 32 give 543 / 32
    // = 16, and 513 would give 17.
    e.chunksPerSide = (cells + e.chunkCells - 1) / e.chunkCells;
    e.chunks.resize(std::size_t(e.chunksPerSide) * std::size_t(e.chunksPerSide));
    for (int z = 0; z < e.chunksPerSide; ++z)
        for (int x = 0; x < e.chunksPerSide; ++x) {
            Chunk& c = e.chunks[std::size_t(z * e.chunksPerSide + x)];
            c.cx = x;
            c.cz = z;
        }
    e.splatAll = true;
    e.layoutDirty = false;
}

// Returns the index buffer for a chunk of that many cells at that step, making it on first use.
// The indices assume the vertex order Build writes: the grid row by row, then one skirt row for
// each edge. Creating one binds it as the element buffer, which changes whatever vertex array is
// bound at that moment. With n = 32 it holds 6144 grid and 768 skirt indices.
const GlTerrains::Indices& GlTerrains::IndicesFor(int cells, int step) {
    std::uint64_t key = (std::uint64_t(cells) << 32) | std::uint64_t(step);
    auto [it, fresh] = indices_.try_emplace(key);
    if (!fresh) return it->second;
    int n = cells / step;
    std::vector<std::uint32_t> idx;
    auto at = [n](int i, int j) { return std::uint32_t(j * (n + 1) + i); };
    // Clockwise seen from above, as the engine's front faces.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            std::uint32_t v00 = at(i, j), v10 = at(i + 1, j), v01 = at(i, j + 1), v11 = at(i + 1, j + 1);
            idx.insert(idx.end(), {v00, v01, v11, v00, v11, v10});
        }
    // Skirts: each edge's vertices again, hung below; a strip joins them to the edge.
    auto skirt = std::uint32_t((n + 1) * (n + 1));
    // The edge order (z = 0, z = n, x = 0, x = n) must match the order of the skirt loops in
    // Build, or the strips would join the wrong sides.
    for (int edge = 0; edge < 4; ++edge) {
        auto base = skirt + std::uint32_t(edge * (n + 1));
        for (int t = 0; t < n; ++t) {
            std::uint32_t a, b;
            switch (edge) {
                case 0: a = at(t, 0), b = at(t + 1, 0); break;
                case 1: a = at(t, n), b = at(t + 1, n); break;
                case 2: a = at(0, t), b = at(0, t + 1); break;
                default: a = at(n, t), b = at(n, t + 1); break;
            }
            std::uint32_t sa = base + std::uint32_t(t), sb = sa + 1;
            idx.insert(idx.end(), {a, b, sb, a, sb, sa});
        }
    }
    Indices& ix = it->second;
    glGenBuffers(1, &ix.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ix.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    ix.count = GLsizei(idx.size());
    return ix;
}

// Computes one chunk mesh on the CPU and uploads it to the chunk's level or shadow slot. Positions
// are relative to the terrain's origin, so moving a terrain needs no rebuild. The vertex count and
// order must stay in step with IndicesFor.
void GlTerrains::Build(Entry& e, const TerrainData& d, Chunk& c, int level, bool shadow) {
    int step = 1 << level;
    int n = e.chunkCells / step;
    int res = e.resolution;
    const float* h = d.heightsData();
    Vector3 scale = d.heightmapScale();
    float height = d.size().y;
    auto sample = [&](int x, int y) {
        x = std::clamp(x, 0, res - 1);
        y = std::clamp(y, 0, res - 1);
        return h[std::size_t(y) * std::size_t(res) + std::size_t(x)] * height;
    };
    std::vector<GlVertex> v;
    v.reserve(std::size_t((n + 1) * (n + 1) + 4 * (n + 1)));
    float minY = 1e30f, maxY = -1e30f;
    // A shadow mesh's sample is the lowest within a step of it, so each of its cells lies below every
    // sample of the ground under it.
    auto lowest = [&](int x, int y) {
        float m = sample(x, y);
        for (int yy = std::max(0, y - step); yy <= std::min(res - 1, y + step); ++yy)
            for (int xx = std::max(0, x - step); xx <= std::min(res - 1, x + step); ++xx)
                m = std::min(m, h[std::size_t(yy) * std::size_t(res) + std::size_t(xx)] * height);
        return m;
    };
    auto vertex = [&](int i, int j, float drop) {
        // Samples past the heightmap's end collapse onto its last one, so a chunk that sticks out
        // ends at the border in cells of no width.
        int x = std::min(c.cx * e.chunkCells + i * step, res - 1);
        int y = std::min(c.cz * e.chunkCells + j * step, res - 1);
        float hy = shadow ? lowest(x, y) : sample(x, y);
        // The slope across the level's own spacing, so a coarse chunk is shaded as smoothly as it is shaped.
        float dx = (sample(x + step, y) - sample(x - step, y)) / (2 * scale.x * float(step));
        float dz = (sample(x, y + step) - sample(x, y - step)) / (2 * scale.z * float(step));
        Vector3 nrm = Vector3(-dx, 1, -dz).normalized();
        minY = std::min(minY, hy - drop);
        maxY = std::max(maxY, hy);
        float u = float(x) / float(res - 1), w = float(y) / float(res - 1);
        v.push_back({float(x) * scale.x, hy - drop, float(y) * scale.z, nrm.x, nrm.y, nrm.z, u, w, 255, 255, 255, 255});
    };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) vertex(i, j, 0);
    // The skirt hangs two cells of this level plus a margin, so it grows with the gaps a coarser
    // level can leave: spacing 0.5 at step 4 gives 4.5.
    float drop = scale.x * float(step) * 2 + 0.5f;
    for (int t = 0; t <= n; ++t) vertex(t, 0, drop);
    for (int t = 0; t <= n; ++t) vertex(t, n, drop);
    for (int t = 0; t <= n; ++t) vertex(0, t, drop);
    for (int t = 0; t <= n; ++t) vertex(n, t, drop);

    Level& l = shadow ? c.shadow : c.levels[level];
    // The vertex array is set up once. It remembers the attribute layout and the index buffer, and
    // later rebuilds only refill the same vertex buffer. The index buffer must be bound while the
    // vertex array is, as that binding is part of its state.
    if (!l.vao) {
        glGenVertexArrays(1, &l.vao);
        glGenBuffers(1, &l.vbo);
        glBindVertexArray(l.vao);
        glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
        SetGlVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, IndicesFor(e.chunkCells, step).ibo);
        glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(GlVertex)), v.data(), GL_DYNAMIC_DRAW);
    l.built = c.version;
    if (shadow) {
        ++rebuilt_;
        return;
    }
    // The finest level's range is the exact one and replaces any other; a coarser level only fills
    // in while none is known. Shadow meshes have returned by now, so their lowered heights never
    // enter it. The minimum includes the skirts.
    if (!c.range || level == 0) {
        c.minY = minY;
        c.maxY = maxY;
        c.range = true;
    }
    ++rebuilt_;
}

void GlTerrains::Prepare(const Terrain& terrain, const Vector3& cam, std::vector<TerrainChunkDraw>& out) {
    const auto& data = terrain.terrainData();
    if (!data || !data->heightsData()) return;
    Entry& e = EntryFor(data);
    if (e.layoutDirty || e.resolution != data->heightmapResolution()) Layout(e, *data);
    Vector3 origin = terrain.GetPosition();
    Vector3 scale = data->heightmapScale();
    float chunkSize = float(e.chunkCells) * scale.x;
    const int shadowStep = ShadowStepFor(scale.x, e.chunkCells);
    for (Chunk& c : e.chunks) {
        float x0 = origin.x + float(c.cx * e.chunkCells) * scale.x, z0 = origin.z + float(c.cz * e.chunkCells) * scale.z;
        float x1 = x0 + chunkSize, z1 = z0 + float(e.chunkCells) * scale.z;
        // Until a mesh has been built since the last height write, the range is unknown and the
        // terrain's full height stands in for it.
        float y0 = origin.y + (c.range ? c.minY : 0), y1 = origin.y + (c.range ? c.maxY : data->size().y);
        // Distance from the camera to the chunk's box.
        float dx = std::max({x0 - cam.x, 0.0f, cam.x - x1});
        float dy = std::max({y0 - cam.y, 0.0f, cam.y - y1});
        float dz = std::max({z0 - cam.z, 0.0f, cam.z - z1});
        float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        int step = StepFor(distance, scale.x, e.chunkCells);
        int level = 0;
        while ((1 << level) < step && level + 1 < kMaxLevels && (e.chunkCells >> (level + 1)) >= 1) ++level;
        if (c.levels[level].built != c.version) Build(e, *data, c, level);
        // Finer than the shadow step: the lowered shadow mesh instead. Every such chunk casts at the
        // same step, so neighbours meet; skirts cover the seams to coarser chunks.
        int shadowLevel = level;
        while ((1 << shadowLevel) < shadowStep && shadowLevel + 1 < kMaxLevels) ++shadowLevel;
        // A separate shadow mesh exists only for chunks drawn finer than the shadow step; the
        // others cast the mesh they are drawn with. Its level is the same whenever it is used, so
        // one slot per chunk is enough.
        if (shadowLevel != level && c.shadow.built != c.version) Build(e, *data, c, shadowLevel, true);
        y0 = origin.y + c.minY;
        y1 = origin.y + c.maxY;
        TerrainChunkDraw draw;
        draw.vao = c.levels[level].vao;
        draw.indexCount = IndicesFor(e.chunkCells, 1 << level).count;
        draw.center = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
        // Half the box's diagonal, so the sphere encloses the whole chunk: a box of 16 by 8 by 16
        // has a diagonal of 24 and a radius of 12.
        draw.radius = Vector3(x1 - x0, y1 - y0, z1 - z0).magnitude() * 0.5f;
        draw.step = 1 << level;
        draw.shadowVao = shadowLevel != level ? c.shadow.vao : draw.vao;
        draw.shadowIndexCount = shadowLevel != level ? IndicesFor(e.chunkCells, 1 << shadowLevel).count : draw.indexCount;
        out.push_back(draw);
    }
}

// Brings the splat textures up to date, four layers to a texture: layer 5 is the second texture's
// green channel. A changed resolution or layer count forces a full upload, since the old storage
// no longer fits; otherwise only the queued rectangles go up. The full upload must come first,
// because glTexSubImage2D can only write to storage that exists.
void GlTerrains::UploadSplats(Entry& e, const TerrainData& d) {
    int layers = d.alphamapLayers();
    int res = d.alphamapResolution();
    if (e.alphaResolution != res || e.splatLayers != layers) e.splatAll = true;
    if (!e.splatAll && e.alphaDirty.empty()) return;
    auto upload = [&](int x, int y, int w, int h, bool whole) {
        if (w <= 0 || h <= 0 || layers <= 0) return;
        Array3D<float> weights = d.GetAlphamaps(x, y, w, h);
        for (int t = 0; t < 2; ++t) {
            if (t * 4 >= layers) break;
            std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4, 0);
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    for (int k = 0; k < 4 && t * 4 + k < layers; ++k)
                        px[(std::size_t(r) * std::size_t(w) + std::size_t(c)) * 4 + std::size_t(k)] = std::uint8_t(
                            std::lround(std::clamp(weights(r, c, t * 4 + k), 0.0f, 1.0f) * 255.0f));
            if (!e.splat[t]) glGenTextures(1, &e.splat[t]);
            // On a unit no draw uses, so nothing bound for drawing changes.
            glActiveTexture(GL_TEXTURE15);
            glBindTexture(GL_TEXTURE_2D, e.splat[t]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (whole) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            } else {
                // Array rows run along z, as texture rows run along v.
                glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            }
        }
    };
    if (e.splatAll) {
        upload(0, 0, res, res, true);
        e.splatAll = false;
    } else {
        for (const TerrainRect& r : e.alphaDirty) {
            int x = std::clamp(r.x, 0, res), y = std::clamp(r.y, 0, res);
            upload(x, y, std::min(r.width, res - x), std::min(r.height, res - y), false);
        }
    }
    e.alphaDirty.clear();
    e.alphaResolution = res;
    e.splatLayers = layers;
}

// Takes ten texture units in a row: two for the splats, then eight for the layers. The program
// must be in use, as glUniform4fv writes to the current one. Pending weights are uploaded first,
// since that switches the active unit and may create the textures bound below.
void GlTerrains::BindMaterial(const Terrain& terrain, GlProgram& p, int firstUnit) {
    const auto& data = terrain.terrainData();
    if (!data) return;
    Entry& e = EntryFor(data);
    UploadSplats(e, *data);
    const auto& layers = data->terrainLayers();
    int count = std::min(int(layers.size()), 8);
    p.Set("uLayerCount", count);
    for (int t = 0; t < 2; ++t) {
        glActiveTexture(GLenum(GL_TEXTURE0 + firstUnit + t));
        glBindTexture(GL_TEXTURE_2D, e.splat[t] ? e.splat[t] : grey_);
    }
    p.Set("uSplat0", firstUnit);
    p.Set("uSplat1", firstUnit + 1);
    static const char* names[8] = {"uLayer0", "uLayer1", "uLayer2", "uLayer3", "uLayer4", "uLayer5", "uLayer6", "uLayer7"};
    Vector4 st[8], pbr[8];
    // All eight samplers are set even when there are fewer layers, so none is left pointing at a
    // unit with some other pass's texture.
    for (int i = 0; i < 8; ++i) {
        GLuint tex = grey_;
        if (i < count) {
            const TerrainLayer& l = layers[std::size_t(i)];
            if (l.diffuseTexture) tex = res_.Texture(l.diffuseTexture);
            // The shader gets repeats per unit of length, so the size is inverted: a tile of 4
            // with an offset of 2 becomes scale 0.25 and offset 0.5. The floor keeps a zero size
            // from dividing by zero.
            float sx = std::max(0.01f, l.tileSize.x), sz = std::max(0.01f, l.tileSize.y);
            st[i] = Vector4(1 / sx, 1 / sz, l.tileOffset.x / sx, l.tileOffset.y / sz);
            pbr[i] = Vector4(l.metallic, l.smoothness, 0, 0);
        }
        glActiveTexture(GLenum(GL_TEXTURE0 + firstUnit + 2 + i));
        glBindTexture(GL_TEXTURE_2D, tex);
        p.Set(names[i], firstUnit + 2 + i);
    }
    glUniform4fv(p.Uniform("uLayerST"), 8, &st[0].x);
    glUniform4fv(p.Uniform("uLayerPbr"), 8, &pbr[0].x);
}

// Erasing an entry does not free its GL objects, so Release has to come first. The iterator moves
// on through erase's result, as the erased one is no longer valid.
void GlTerrains::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.data.expired()) {
            Release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine

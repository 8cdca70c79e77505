#pragma once
// Terrains on the GPU. Each terrain's heightmap is cut into square chunks; each chunk is drawn at a
// level of detail (every 1st, 2nd, 4th... sample) picked by its distance from the camera, with skirts
// hanging from its edges so neighbours at other levels show no cracks. A height write rebuilds only the
// chunks it touches, and a weight write uploads only its rectangle of the splat textures.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/render/gl/Gl.h"
#include "engine/terrain/TerrainData.h"

namespace engine {

class GlProgram;
class GlResources;
class Terrain;

struct TerrainChunkDraw {
    GLuint vao = 0;
    GLsizei indexCount = 0;
    Vector3 center;  // world
    float radius = 0;
    int step = 1;
    // What the chunk casts into the sun's shadow map: never finer than kShadowCellMetres.
    GLuint shadowVao = 0;
    GLsizei shadowIndexCount = 0;
};

class GlTerrains {
public:
    // A chunk is at least kChunkMetres across (fewer draws on fine heightmaps), 32 to 128 cells.
    static constexpr int kMinChunkCells = 32;
    static constexpr int kMaxChunkCells = 128;
    static constexpr float kChunkMetres = 8;
    static constexpr int kMaxLevels = 8;  // steps 1 .. 128
    // Shadow casters need no finer ground than this: a chunk nearer the camera than its level of
    // detail would allow casts a coarser mesh, each of its samples the lowest of the samples round it,
    // so it never rises above the ground it shadows (a rut is not shadowed by the ground it cuts).
    static constexpr float kShadowCellMetres = 0.5f;

    explicit GlTerrains(GlResources& resources);
    ~GlTerrains();
    GlTerrains(const GlTerrains&) = delete;
    GlTerrains& operator=(const GlTerrains&) = delete;

    // The chunks of a terrain as seen from a camera position, each at its level of detail; chunks
    // whose heights changed are rebuilt first. Appends to out.
    void Prepare(const Terrain& terrain, const Vector3& cameraPosition, std::vector<TerrainChunkDraw>& out);
    // Binds the splat and layer textures (from texture unit firstUnit on) and sets the layer uniforms.
    void BindMaterial(const Terrain& terrain, GlProgram& program, int firstUnit);

    // The level a chunk at that distance gets for a terrain of that sample spacing (metres), at most
    // the chunk's own cells.
    static int StepFor(float distance, float spacing, int chunkCells = kMinChunkCells);
    // The step of the meshes chunks cast shadows with, for that spacing, at most the chunk's cells.
    static int ShadowStepFor(float spacing, int chunkCells = kMinChunkCells);
    // Cells per chunk side for a heightmap of that many cells at that spacing.
    static int ChunkCellsFor(int cells, float spacing);

    // Chunk meshes built since the last call (a rut being dug rebuilds a handful).
    int TakeRebuilt() {
        int n = rebuilt_;
        rebuilt_ = 0;
        return n;
    }
    // Forgets terrains whose data is gone.
    void Collect();

private:
    struct Level {
        GLuint vao = 0, vbo = 0;
        std::uint64_t built = 0;
    };
    struct Chunk {
        int cx = 0, cz = 0;
        std::uint64_t version = 1;
        Level levels[kMaxLevels];
        Level shadow;  // at the shadow step, lowered (see kShadowCellMetres)
        float minY = 0, maxY = 0;
        bool range = false;
    };
    struct Entry {
        std::weak_ptr<TerrainData> data;
        int resolution = 0, chunkCells = kMinChunkCells, chunksPerSide = 0;
        std::vector<Chunk> chunks;
        GLuint splat[2] = {0, 0};
        int alphaResolution = 0, splatLayers = 0;
        bool splatAll = true;
        std::vector<TerrainRect> alphaDirty;
        bool layoutDirty = true;
        ScopedConnection heights, layout, alphas;
    };
    struct Indices {
        GLuint ibo = 0;
        GLsizei count = 0;
    };
    Entry& EntryFor(const std::shared_ptr<TerrainData>& data);
    void Layout(Entry& e, const TerrainData& d);
    void Release(Entry& e);
    // The chunk's mesh at that level: into its own level, or lowered into its shadow mesh.
    void Build(Entry& e, const TerrainData& d, Chunk& c, int level, bool shadow = false);
    const Indices& IndicesFor(int cells, int step);
    void UploadSplats(Entry& e, const TerrainData& d);

    GlResources& res_;
    std::unordered_map<const TerrainData*, Entry> entries_;
    std::unordered_map<std::uint64_t, Indices> indices_;
    GLuint grey_ = 0;
    int rebuilt_ = 0;
};

}  // namespace engine

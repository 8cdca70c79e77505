#pragma once
// A terrain's data: its size in metres, a square heightmap of 2^n + 1 samples holding heights 0..1 of
// the full height, texture weights (alphamaps) per cell and layer, detail densities per cell and
// detail layer, the layer and detail prototypes, and the grass settings.
//
// Arrays are indexed [y][x] (y runs along the terrain's z axis), as GetHeights and its kin return
// them. A rectangle that reaches outside the map, or data of the wrong shape, throws
// std::out_of_range or std::invalid_argument and changes nothing.
//
// Heights written are seen at once by everything that reads them, the terrain collider included.
// SetHeights also refreshes what is derived from the heights (patch bounds for level of detail, the
// bounds of the whole map) and tells the listeners; SetHeightsDelayLOD leaves that to the next
// SyncHeightmap, so many small writes cost one refresh.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Color.h"
#include "engine/core/Event.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

class Texture2D;
struct Template;

// A rows x columns array, [row][column].
template <class T>
class Array2D {
public:
    Array2D() = default;
    Array2D(int rows, int columns, T fill = T{})
        : rows_(rows < 0 ? 0 : rows),
          columns_(columns < 0 ? 0 : columns),
          data_(std::size_t(rows_) * std::size_t(columns_), fill) {}
    // 0: rows, 1: columns.
    int GetLength(int dimension) const { return dimension == 0 ? rows_ : columns_; }
    T& operator()(int row, int column) {
        return data_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
    }
    const T& operator()(int row, int column) const {
        return data_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
    }
    T* data() { return data_.data(); }
    const T* data() const { return data_.data(); }
    bool empty() const { return data_.empty(); }

private:
    int rows_ = 0, columns_ = 0;
    std::vector<T> data_;
};

// [row][column][layer].
template <class T>
class Array3D {
public:
    Array3D() = default;
    Array3D(int rows, int columns, int layers, T fill = T{})
        : rows_(rows < 0 ? 0 : rows),
          columns_(columns < 0 ? 0 : columns),
          layers_(layers < 0 ? 0 : layers),
          data_(std::size_t(rows_) * std::size_t(columns_) * std::size_t(layers_), fill) {}
    // 0: rows, 1: columns, 2: layers.
    int GetLength(int dimension) const {
        return dimension == 0 ? rows_ : dimension == 1 ? columns_ : layers_;
    }
    T& operator()(int row, int column, int layer) { return data_[Index(row, column, layer)]; }
    const T& operator()(int row, int column, int layer) const { return data_[Index(row, column, layer)]; }

private:
    std::size_t Index(int r, int c, int l) const {
        return (std::size_t(r) * std::size_t(columns_) + std::size_t(c)) * std::size_t(layers_) +
               std::size_t(l);
    }
    int rows_ = 0, columns_ = 0, layers_ = 0;
    std::vector<T> data_;
};

// A texture layer: what the terrain shader paints where its weight is.
struct TerrainLayer {
    std::string name;
    std::shared_ptr<Texture2D> diffuseTexture;
    std::shared_ptr<Texture2D> normalMapTexture;
    Vector2 tileSize{15, 15};
    Vector2 tileOffset;
    float metallic = 0;
    float smoothness = 0;
    Color specular{0, 0, 0, 0};
};

enum class DetailRenderMode { GrassBillboard, VertexLit, Grass };

// A kind of grass or small object scattered by a detail layer.
struct DetailPrototype {
    const Template* prototype = nullptr;
    std::shared_ptr<Texture2D> prototypeTexture;
    float minWidth = 1, maxWidth = 2;
    float minHeight = 1, maxHeight = 2;
    float noiseSpread = 0.1f;
    float bendFactor = 0.1f;
    Color healthyColor{0.26f, 0.98f, 0.16f, 1};
    Color dryColor{0.80f, 0.74f, 0.10f, 1};
    DetailRenderMode renderMode = DetailRenderMode::GrassBillboard;
    bool usePrototypeMesh = false;
};

// A rectangle of samples or cells: x, y of its first one, its width and height.
struct TerrainRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class TerrainData {
public:
    static constexpr int kPatchSize = 16;  // heightmap cells per level-of-detail patch side

    TerrainData();

    // --- size and heightmap ---
    Vector3 size() const { return size_; }
    // Metres along x, y (the height of height 1) and z; each at least 1 mm.
    void SetSize(const Vector3& metres);
    int heightmapResolution() const { return resolution_; }
    // The nearest 2^n + 1 in 33 .. 4097; the heights start over at 0.
    void SetHeightmapResolution(int samples);
    // Metres per sample along x and z, and the full height along y.
    Vector3 heightmapScale() const;

    // Height in metres of one sample (coordinates clamped to the map).
    float GetHeight(int x, int y) const;
    Array2D<float> GetHeights(int xBase, int yBase, int width, int height) const;
    // Heights are clamped to 0..1.
    void SetHeights(int xBase, int yBase, const Array2D<float>& heights);
    void SetHeightsDelayLOD(int xBase, int yBase, const Array2D<float>& heights);
    // Brings everything derived from the heights up to date after SetHeightsDelayLOD.
    void SyncHeightmap();
    // Whether heights were written since the last refresh of what derives from them.
    bool heightmapSyncPending() const { return pendingLod_.width > 0; }

    // Sampling at normalised coordinates (0..1 along x and z, clamped): bilinear height in metres, the
    // smooth normal, and the slope in degrees.
    float GetInterpolatedHeight(float x, float y) const;
    Vector3 GetInterpolatedNormal(float x, float y) const;
    float GetSteepness(float x, float y) const;
    // The height in metres of the surface the collider sees (two triangles per cell) at normalised
    // coordinates.
    float GetSurfaceHeight(float x, float y) const;
    // The box of the heights in the terrain's own space, as of the last refresh.
    Bounds bounds() const;
    // Lowest and highest normalised height of one level-of-detail patch.
    Vector2 PatchRange(int patchX, int patchY) const;
    int patchCount() const { return patches_; }

    // --- texture weights ---
    int alphamapResolution() const { return alphamapResolution_; }
    // A power of two in 16 .. 2048; the weights start over (all on layer 0).
    void SetAlphamapResolution(int cells);
    int alphamapWidth() const { return alphamapResolution_; }
    int alphamapHeight() const { return alphamapResolution_; }
    int alphamapLayers() const { return int(terrainLayers_.size()); }
    Array3D<float> GetAlphamaps(int x, int y, int width, int height) const;
    // The layer count must be alphamapLayers().
    void SetAlphamaps(int x, int y, const Array3D<float>& weights);
    int baseMapResolution() const { return baseMapResolution_; }
    // A power of two in 16 .. 2048.
    void SetBaseMapResolution(int pixels);
    const std::vector<TerrainLayer>& terrainLayers() const { return terrainLayers_; }
    // New layers start with weight 0 (layer 0 with 1 when there were none); weights of kept layers stay.
    void SetTerrainLayers(std::vector<TerrainLayer> layers);

    // --- detail layers ---
    int detailResolution() const { return detailResolution_; }
    int detailResolutionPerPatch() const { return detailResolutionPerPatch_; }
    int detailWidth() const { return detailResolution_; }
    int detailHeight() const { return detailResolution_; }
    // Resolution 0 .. 4048 cells, 8 .. 128 per patch; the densities start over at 0.
    void SetDetailResolution(int detailResolution, int resolutionPerPatch);
    const std::vector<DetailPrototype>& detailPrototypes() const { return detailPrototypes_; }
    // Layers kept by position; new ones start empty.
    void SetDetailPrototypes(std::vector<DetailPrototype> prototypes);
    Array2D<int> GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const;
    void SetDetailLayer(int xBase, int yBase, int layer, const Array2D<int>& densities);

    // --- grass ---
    float thickness = 1;
    float wavingGrassAmount = 0.5f;
    float wavingGrassSpeed = 0.5f;
    float wavingGrassStrength = 0.5f;
    Color wavingGrassTint{0.7f, 0.6f, 0.5f, 1};

    // The live heights, [y * resolution + x]; moved when the resolution changes.
    const float* heightsData() const { return heights_.data(); }

    // After every height write (delayed too), with the rectangle written.
    Event<void(const TerrainRect&)> heightsChanged;
    // After SetHeights and SyncHeightmap refreshed what derives from the heights.
    Event<void(const TerrainRect&)> heightmapSynced;
    // The resolution or the size changed: whoever holds heightsData() must take it again.
    Event<void()> layoutChanged;
    Event<void(const TerrainRect&)> alphamapsChanged;
    Event<void(int layer, const TerrainRect&)> detailChanged;

private:
    void CheckRect(const char* what, int x, int y, int width, int height, int limitX, int limitY) const;
    void WriteHeights(int xBase, int yBase, const Array2D<float>& heights);
    void RefreshPatches(const TerrainRect& samples);
    float Sample(int x, int y) const;

    Vector3 size_{1000, 600, 1000};
    int resolution_ = 33;
    std::vector<float> heights_;
    int patches_ = 2;
    std::vector<Vector2> patchRange_;
    TerrainRect pendingLod_;

    int alphamapResolution_ = 16;
    std::vector<float> alphamaps_;  // [y][x][layer]
    int baseMapResolution_ = 1024;
    std::vector<TerrainLayer> terrainLayers_;

    int detailResolution_ = 1024;
    int detailResolutionPerPatch_ = 32;
    std::vector<std::vector<int>> details_;  // per layer, [y][x]
    std::vector<DetailPrototype> detailPrototypes_;
};

}  // namespace engine

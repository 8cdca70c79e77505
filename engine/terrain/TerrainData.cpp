/*
 * Keeps heights, texture weights and detail densities in flat arrays and tells listeners about
 * changes through events. A height write is checked, clamped and stored, then announced; the
 * lowest and highest height of each patch are recomputed at once by SetHeights, or later by
 * SyncHeightmap from one merged rectangle. The bounds come from those patch ranges, while the
 * sampling methods read the heights directly. Changing the heightmap, alphamap or detail
 * resolution discards the values stored at the old one.
 */
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Doubles from lo for as long as the next power is no farther from v, so ties go up: 48 lies 16
// from both 32 and 64 and gives 64. lo and hi must themselves be powers of two.
int NearestPowerOfTwo(int v, int lo, int hi) {
    v = std::clamp(v, lo, hi);
    int p = lo;
    while (p < hi && std::abs(p * 2 - v) <= std::abs(p - v)) p *= 2;
    return p;
}

// An empty rectangle counts as nothing, so a cleared pending area does not stretch the result to
// the origin. Otherwise the result is the enclosing box, which may cover untouched samples: {2, 2,
// 3, 3} and {10, 0, 1, 1} give {2, 0, 9, 5}.
TerrainRect Union(const TerrainRect& a, const TerrainRect& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

TerrainData::TerrainData() {
    // Goes through the setter so that the height and patch arrays get their storage; 33 samples
    // make 32 cells, or 2 x 2 patches.
    SetHeightmapResolution(33);
}

void TerrainData::SetSize(const Vector3& metres) {
    // The absolute value and the 1 mm floor keep every later division by the size or the sample
    // spacing away from zero.
    size_ =
        Vector3::Max({std::fabs(metres.x), std::fabs(metres.y), std::fabs(metres.z)}, {1e-3f, 1e-3f, 1e-3f});
    layoutChanged.Raise();
}

void TerrainData::SetHeightmapResolution(int samples) {
    // The power of two applies to cells, one fewer than samples: 100 samples are 99 cells, the
    // nearest power is 128, and the map gets 129 samples.
    resolution_ = NearestPowerOfTwo(samples - 1, 32, 4096) + 1;
    heights_.assign(std::size_t(resolution_) * std::size_t(resolution_), 0.0f);
    patches_ = (resolution_ - 1) / kPatchSize;
    patchRange_.assign(std::size_t(patches_) * std::size_t(patches_), Vector2(0, 0));
    // A rectangle still waiting for a refresh refers to the old grid, and the new ranges already
    // match the zeroed heights.
    pendingLod_ = {};
    // Raised last, so that listeners fetching heightsData() get the new array.
    layoutChanged.Raise();
}

Vector3 TerrainData::heightmapScale() const {
    // 33 samples over 1000 m are 32 gaps of 31.25 m.
    float cells = float(resolution_ - 1);
    return {size_.x / cells, size_.y, size_.z / cells};
}

float TerrainData::Sample(int x, int y) const {
    x = std::clamp(x, 0, resolution_ - 1);
    y = std::clamp(y, 0, resolution_ - 1);
    return heights_[std::size_t(y) * std::size_t(resolution_) + std::size_t(x)];
}

float TerrainData::GetHeight(int x, int y) const {
    return Sample(x, y) * size_.y;
}

void TerrainData::CheckRect(const char* what, int x, int y, int width, int height, int limitX,
                            int limitY) const {
    // Subtracting the width from the limit, rather than adding it to x, keeps huge arguments from
    // overflowing. It relies on the sign tests before it.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x > limitX - width || y > limitY - height)
        throw std::out_of_range(std::string(what) + ": rectangle (" + std::to_string(x) + ", " +
                                std::to_string(y) + ", " + std::to_string(width) + ", " +
                                std::to_string(height) + ") leaves the " + std::to_string(limitX) + " x " +
                                std::to_string(limitY) + " map");
}

Array2D<float> TerrainData::GetHeights(int xBase, int yBase, int width, int height) const {
    CheckRect("GetHeights", xBase, yBase, width, height, resolution_, resolution_);
    Array2D<float> out(height, width);
    for (int r = 0; r < height; ++r) {
        const float* row = &heights_[std::size_t(yBase + r) * std::size_t(resolution_) + std::size_t(xBase)];
        std::copy(row, row + width, &out(r, 0));
    }
    return out;
}

void TerrainData::WriteHeights(int xBase, int yBase, const Array2D<float>& heights) {
    int height = heights.GetLength(0), width = heights.GetLength(1);
    // Checked before the first write, so a rejected rectangle leaves the heights as they were.
    CheckRect("SetHeights", xBase, yBase, width, height, resolution_, resolution_);
    for (int r = 0; r < height; ++r) {
        float* row = &heights_[std::size_t(yBase + r) * std::size_t(resolution_) + std::size_t(xBase)];
        for (int c = 0; c < width; ++c) {
            float h = heights(r, c);
            // Clamping would let a NaN through, so non-finite input is stored as 0; that includes
            // positive infinity, which does not become 1.
            row[c] = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) : 0.0f;
        }
    }
}

void TerrainData::SetHeights(int xBase, int yBase, const Array2D<float>& heights) {
    WriteHeights(xBase, yBase, heights);
    TerrainRect rect{xBase, yBase, heights.GetLength(1), heights.GetLength(0)};
    if (rect.width == 0 || rect.height == 0) return;
    // At this point listeners see the new heights but still the old patch ranges and bounds;
    // whoever needs those listens to heightmapSynced.
    heightsChanged.Raise(rect);
    RefreshPatches(rect);
    heightmapSynced.Raise(rect);
}

void TerrainData::SetHeightsDelayLOD(int xBase, int yBase, const Array2D<float>& heights) {
    WriteHeights(xBase, yBase, heights);
    TerrainRect rect{xBase, yBase, heights.GetLength(1), heights.GetLength(0)};
    if (rect.width == 0 || rect.height == 0) return;
    // Merged before the event, so a listener that calls SyncHeightmap already finds this write
    // included.
    pendingLod_ = Union(pendingLod_, rect);
    heightsChanged.Raise(rect);
}

void TerrainData::SyncHeightmap() {
    TerrainRect rect = pendingLod_;
    if (rect.width <= 0 || rect.height <= 0) return;
    // Cleared before the event, so delayed writes made by a listener start a new pending rectangle
    // instead of being wiped afterwards.
    pendingLod_ = {};
    RefreshPatches(rect);
    heightmapSynced.Raise(rect);
}

void TerrainData::RefreshPatches(const TerrainRect& samples) {
    // A sample on a patch border belongs to the patches on both sides.
    int p0x = std::max(0, (samples.x - 1) / kPatchSize), p0y = std::max(0, (samples.y - 1) / kPatchSize);
    // Sample 16 alone gives a first patch of 15 / 16 = 0 and a last one of 16 / 16 = 1. The map's
    // last sample would point one patch too far, hence the limit.
    int p1x = std::min(patches_ - 1, (samples.x + samples.width - 1) / kPatchSize);
    int p1y = std::min(patches_ - 1, (samples.y + samples.height - 1) / kPatchSize);
    for (int py = p0y; py <= p1y; ++py)
        for (int px = p0x; px <= p1x; ++px) {
            // Starts at opposite ends of the range so the first sample sets both. The whole patch
            // is scanned again because an edit may have removed its old extreme.
            float lo = 1, hi = 0;
            // Inclusive on purpose: a patch of 16 cells has 17 samples per side, sharing its
            // border with the neighbour.
            for (int y = py * kPatchSize; y <= (py + 1) * kPatchSize; ++y) {
                const float* row = &heights_[std::size_t(y) * std::size_t(resolution_)];
                for (int x = px * kPatchSize; x <= (px + 1) * kPatchSize; ++x) {
                    lo = std::min(lo, row[x]);
                    hi = std::max(hi, row[x]);
                }
            }
            patchRange_[std::size_t(py) * std::size_t(patches_) + std::size_t(px)] = {lo, hi};
        }
}

Vector2 TerrainData::PatchRange(int patchX, int patchY) const {
    patchX = std::clamp(patchX, 0, patches_ - 1);
    patchY = std::clamp(patchY, 0, patches_ - 1);
    return patchRange_[std::size_t(patchY) * std::size_t(patches_) + std::size_t(patchX)];
}

Bounds TerrainData::bounds() const {
    float lo = 1, hi = 0;
    // Folding the patch ranges reads 4 entries on the smallest map instead of 1089 samples, and
    // leaves out delayed writes until they are synced.
    for (const Vector2& r : patchRange_) {
        lo = std::min(lo, r.x);
        hi = std::max(hi, r.y);
    }
    if (lo > hi) lo = hi = 0;
    Bounds b;
    b.SetMinMax({0, lo * size_.y, 0}, {size_.x, hi * size_.y, size_.z});
    return b;
}

float TerrainData::GetInterpolatedHeight(float x, float y) const {
    float fx = std::clamp(x, 0.0f, 1.0f) * float(resolution_ - 1);
    float fy = std::clamp(y, 0.0f, 1.0f) * float(resolution_ - 1);
    // The cap puts the far edge into the last cell instead of a cell beyond it: on 33 samples, x =
    // 1 gives fx 32, ix 31 and tx 1.
    int ix = std::min(int(fx), resolution_ - 2), iy = std::min(int(fy), resolution_ - 2);
    float tx = fx - float(ix), ty = fy - float(iy);
    // a and b are the heights along the cell's two x edges; ty then blends between them.
    float a = Sample(ix, iy) + (Sample(ix + 1, iy) - Sample(ix, iy)) * tx;
    float b = Sample(ix, iy + 1) + (Sample(ix + 1, iy + 1) - Sample(ix, iy + 1)) * tx;
    return (a + (b - a) * ty) * size_.y;
}

float TerrainData::GetSurfaceHeight(float x, float y) const {
    float fx = std::clamp(x, 0.0f, 1.0f) * float(resolution_ - 1);
    float fy = std::clamp(y, 0.0f, 1.0f) * float(resolution_ - 1);
    int ix = std::min(int(fx), resolution_ - 2), iy = std::min(int(fy), resolution_ - 2);
    float tx = fx - float(ix), ty = fy - float(iy);
    // Differs from the bilinear height inside a cell: with only h11 at 1, the cell's middle lies
    // on the diagonal and gives 0, where bilinear blending gives 0.25.
    float h00 = Sample(ix, iy), h10 = Sample(ix + 1, iy), h01 = Sample(ix, iy + 1),
          h11 = Sample(ix + 1, iy + 1);
    // Each cell is split along its diagonal from (x, y + 1) to (x + 1, y), as the collider splits it.
    float h = tx + ty <= 1 ? h00 + (h10 - h00) * tx + (h01 - h00) * ty
                           : h11 + (h01 - h11) * (1 - tx) + (h10 - h11) * (1 - ty);
    return h * size_.y;
}

Vector3 TerrainData::GetInterpolatedNormal(float x, float y) const {
    Vector3 scale = heightmapScale();
    auto normalAt = [&](int i, int j) {
        // Slopes use the neighbours on both sides; at the map's edge one side collapses onto the
        // sample itself and the divisor shrinks from two spacings to one, never to zero.
        int i0 = std::max(i - 1, 0), i1 = std::min(i + 1, resolution_ - 1);
        int j0 = std::max(j - 1, 0), j1 = std::min(j + 1, resolution_ - 1);
        float dx = (Sample(i1, j) - Sample(i0, j)) * size_.y / (float(i1 - i0) * scale.x);
        float dz = (Sample(i, j1) - Sample(i, j0)) * size_.y / (float(j1 - j0) * scale.z);
        // A rise of 1 m per metre along x gives (-1, 1, 0), a slope of 45 degrees. The length is
        // left as it is until the blend is done.
        return Vector3(-dx, 1, -dz);
    };
    float fx = std::clamp(x, 0.0f, 1.0f) * float(resolution_ - 1);
    float fy = std::clamp(y, 0.0f, 1.0f) * float(resolution_ - 1);
    int ix = std::min(int(fx), resolution_ - 2), iy = std::min(int(fy), resolution_ - 2);
    float tx = fx - float(ix), ty = fy - float(iy);
    Vector3 a = Vector3::LerpUnclamped(normalAt(ix, iy), normalAt(ix + 1, iy), tx);
    Vector3 b = Vector3::LerpUnclamped(normalAt(ix, iy + 1), normalAt(ix + 1, iy + 1), tx);
    // Each blended normal keeps y = 1, so the vector has a length to normalise by.
    return Vector3::LerpUnclamped(a, b, ty).normalized();
}

float TerrainData::GetSteepness(float x, float y) const {
    return Vector3::Angle(GetInterpolatedNormal(x, y), Vector3::up());
}

// ---------------------------------------------------------------- texture weights

void TerrainData::SetAlphamapResolution(int cells) {
    alphamapResolution_ = NearestPowerOfTwo(cells, 16, 2048);
    std::size_t layers = terrainLayers_.size();
    alphamaps_.assign(std::size_t(alphamapResolution_) * std::size_t(alphamapResolution_) * layers, 0.0f);
    // Weights of one cell lie side by side, so stepping by the layer count hits layer 0 of each
    // cell: elements 0, 3, 6 with three layers.
    if (layers > 0)
        for (std::size_t i = 0; i < alphamaps_.size(); i += layers) alphamaps_[i] = 1;
    alphamapsChanged.Raise({0, 0, alphamapResolution_, alphamapResolution_});
}

void TerrainData::SetTerrainLayers(std::vector<TerrainLayer> layers) {
    std::size_t before = terrainLayers_.size(), after = layers.size();
    terrainLayers_ = std::move(layers);
    // With an equal count the weights stay by position and no event is raised, even if the layers
    // themselves differ.
    if (before == after) return;
    std::size_t cells = std::size_t(alphamapResolution_) * std::size_t(alphamapResolution_);
    std::vector<float> next(cells * after, 0.0f);
    // A new layer count changes the stride, so each weight moves: going from 2 to 3 layers, cell
    // 5's layer 1 moves from element 11 to 16. Weights of dropped layers vanish and the others are
    // not rescaled.
    for (std::size_t c = 0; c < cells; ++c)
        for (std::size_t l = 0; l < std::min(before, after); ++l)
            next[c * after + l] = alphamaps_[c * before + l];
    if (before == 0 && after > 0)
        for (std::size_t c = 0; c < cells; ++c) next[c * after] = 1;
    alphamaps_ = std::move(next);
    alphamapsChanged.Raise({0, 0, alphamapResolution_, alphamapResolution_});
}

Array3D<float> TerrainData::GetAlphamaps(int x, int y, int width, int height) const {
    CheckRect("GetAlphamaps", x, y, width, height, alphamapResolution_, alphamapResolution_);
    int layers = alphamapLayers();
    Array3D<float> out(height, width, layers);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // At resolution 16 with 3 layers, cell x 2, y 1 starts at (16 + 2) * 3 = 54.
            std::size_t base = (std::size_t(y + r) * std::size_t(alphamapResolution_) + std::size_t(x + c)) *
                               std::size_t(layers);
            for (int l = 0; l < layers; ++l) out(r, c, l) = alphamaps_[base + std::size_t(l)];
        }
    return out;
}

void TerrainData::SetAlphamaps(int x, int y, const Array3D<float>& weights) {
    int height = weights.GetLength(0), width = weights.GetLength(1), layers = weights.GetLength(2);
    // The layer count is part of the stride, so a mismatch must be refused before anything is
    // written.
    if (layers != alphamapLayers())
        throw std::invalid_argument("SetAlphamaps: " + std::to_string(layers) +
                                    " layers given, the terrain has " + std::to_string(alphamapLayers()));
    CheckRect("SetAlphamaps", x, y, width, height, alphamapResolution_, alphamapResolution_);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            std::size_t base = (std::size_t(y + r) * std::size_t(alphamapResolution_) + std::size_t(x + c)) *
                               std::size_t(layers);
            // Stored as given, without the clamping that heights get.
            for (int l = 0; l < layers; ++l) alphamaps_[base + std::size_t(l)] = weights(r, c, l);
        }
    alphamapsChanged.Raise({x, y, width, height});
}

void TerrainData::SetBaseMapResolution(int pixels) {
    baseMapResolution_ = NearestPowerOfTwo(pixels, 16, 2048);
}

// ---------------------------------------------------------------- detail layers

void TerrainData::SetDetailResolution(int detailResolution, int resolutionPerPatch) {
    // Resolution 0 is allowed and leaves each layer empty, after which only empty rectangles pass
    // the check.
    detailResolution_ = std::clamp(detailResolution, 0, 4048);
    detailResolutionPerPatch_ = std::clamp(resolutionPerPatch, 8, 128);
    for (auto& layer : details_)
        layer.assign(std::size_t(detailResolution_) * std::size_t(detailResolution_), 0);
}

void TerrainData::SetDetailPrototypes(std::vector<DetailPrototype> prototypes) {
    detailPrototypes_ = std::move(prototypes);
    // Densities follow the position, not the prototype: after removing the first of three
    // prototypes, the second one takes over the first one's densities and the last layer is
    // dropped.
    details_.resize(detailPrototypes_.size());
    for (auto& layer : details_)
        if (layer.empty()) layer.assign(std::size_t(detailResolution_) * std::size_t(detailResolution_), 0);
}

Array2D<int> TerrainData::GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const {
    // Tested before details_ is indexed; with no prototypes set, every layer number is refused.
    if (layer < 0 || layer >= int(details_.size()))
        throw std::out_of_range("GetDetailLayer: no detail layer " + std::to_string(layer));
    CheckRect("GetDetailLayer", xBase, yBase, width, height, detailResolution_, detailResolution_);
    Array2D<int> out(height, width);
    const auto& d = details_[std::size_t(layer)];
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            out(r, c) = d[std::size_t(yBase + r) * std::size_t(detailResolution_) + std::size_t(xBase + c)];
    return out;
}

void TerrainData::SetDetailLayer(int xBase, int yBase, int layer, const Array2D<int>& densities) {
    if (layer < 0 || layer >= int(details_.size()))
        throw std::out_of_range("SetDetailLayer: no detail layer " + std::to_string(layer));
    int height = densities.GetLength(0), width = densities.GetLength(1);
    CheckRect("SetDetailLayer", xBase, yBase, width, height, detailResolution_, detailResolution_);
    // Each detail layer is its own array, so unlike the texture weights the index has no layer
    // stride.
    auto& d = details_[std::size_t(layer)];
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            d[std::size_t(yBase + r) * std::size_t(detailResolution_) + std::size_t(xBase + c)] =
                densities(r, c);
    detailChanged.Raise(layer, {xBase, yBase, width, height});
}

}  // namespace engine

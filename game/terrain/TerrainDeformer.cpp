/*
 * Lowers the live heightmap under a footprint while an untouched clone from Start serves as the
 * floor reference. DestroyTerrain passes to DeformTerrainV2, which asks GetDeformData for step and
 * limit, digs a local block of heights and writes it back. Every lowered cell raises editCount,
 * which decides when SyncTerrain does its work. That check comes either from the digging loop or
 * from Update, after the timer has raised a flag. Start must have run first: without the clone
 * DeformTerrainV2 does nothing and GetDeformData throws.
 */
#include "game/terrain/TerrainDeformer.h"

#include <cmath>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/TerrainDataCloner.h"

using namespace engine;

#ifdef NDEBUG
bool TerrainDeformer::developmentBuild = false;
#else
bool TerrainDeformer::developmentBuild = true;
#endif

namespace {
// Clamp that tolerates a range given the wrong way round (a negative table entry).
float ClampTo(float v, float lo, float hi) {
    // The lower bound is tested first, so with lo 0 and hi -0.2 a v of -0.1 gives 0. std::clamp is
    // undefined when hi is below lo.
    return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

void TerrainDeformer::Start() {
    syncTimer = PeriodicTimer(
        [this] {
            // The callback touches only atomics. The terrain itself is left to Update, which picks
            // the request up on its next call.
            if (editCount.load() != 0) syncRequested_.store(true);
        },
        kSyncPeriodMs, kSyncPeriodMs);
    terr = GetComponent<Terrain>();
    if (!terr || !terr->terrainData()) return;
    const TerrainData& data = *terr->terrainData();
    // Taken before any digging, because both the depth floor and the layer lookup read from this
    // copy and not from the live terrain.
    CloneData = TerrainDataCloner::Clone(data);
    hmWidth = hmHeight = data.heightmapResolution();
    alphaMapWidth = data.alphamapWidth();
    alphaMapHeight = data.alphamapHeight();
    detailMapWidth = data.detailWidth();
    detailMapHeight = data.detailHeight();
    numOfAlphaLayers = data.alphamapLayers();
    if (developmentBuild) {
        heightMapBackup = data.GetHeights(0, 0, hmWidth, hmHeight);
        alphaMapBackup = data.GetAlphamaps(0, 0, alphaMapWidth, alphaMapHeight);
    }
}

void TerrainDeformer::Update() {
    // The exchange reads and clears the flag in one step, so a request raised by the timer in
    // between is not lost. SyncTerrain still does nothing while the count is at or below
    // kSyncAfter.
    if (syncRequested_.exchange(false)) SyncTerrain();
}

void TerrainDeformer::OnDestroy() {
    // The timer's callback holds this object's pointer, so it has to stop before the object goes
    // away.
    syncTimer.Dispose();
}

void TerrainDeformer::OnApplicationQuit() {
    if (!developmentBuild || !terr || !terr->terrainData()) return;
    TerrainData& data = *terr->terrainData();
    if (!heightMapBackup.empty()) data.SetHeights(0, 0, heightMapBackup);
    if (alphaMapBackup.GetLength(0) > 0) data.SetAlphamaps(0, 0, alphaMapBackup);
}

void TerrainDeformer::DestroyTerrain(const Vector3& pos, float craterSizeInMeters, float intensity, bool) {
    DeformTerrainV2(pos, craterSizeInMeters, intensity);
}

Vector3 TerrainDeformer::GetNormalizedPositionRelativeToTerrain(const Vector3& pos, const Terrain& terrain) {
    Vector3 local = pos - terrain.GetPosition();
    Vector3 size = terrain.terrainData() ? terrain.terrainData()->size() : Vector3(1, 1, 1);
    // Inside the terrain x and z come out between 0 and 1. Without terrain data the size counts as
    // 1, so the offset passes through in metres.
    return {local.x / size.x, local.y / size.y, local.z / size.z};
}

Vector3 TerrainDeformer::GetRelativeTerrainPositionFromPos(const Vector3& pos, const Terrain& terrain,
                                                           int mapWidth, int mapHeight) {
    Vector3 n = GetNormalizedPositionRelativeToTerrain(pos, terrain);
    // With a terrain 100 m wide starting at x 0, a point at x 25 on a map 512 cells wide lands at
    // 128. The result is fractional and not clamped to the map.
    return {n.x * float(mapWidth), 0, n.z * float(mapHeight)};
}

std::optional<DeformInfo> TerrainDeformer::GetDeformData(const Vector3& pos, float craterSizeInMeters) const {
    if (!terr || !CloneData) throw std::logic_error("TerrainDeformer: not started");
    const Vector3 c = GetRelativeTerrainPositionFromPos(pos, *terr, alphaMapWidth, alphaMapHeight);
    const Vector3 size = CloneData->size();
    // The window for the weights is half a metre wider than the footprint. A 0.5 m footprint on a
    // 64 m terrain with 512 weight cells reads 1.0 * 512 / 64 = 8 cells, starting 4 before the
    // centre.
    const float d = craterSizeInMeters + 0.5f;
    const int aw = int(d * float(alphaMapWidth) / size.x);
    const int ah = int(d * float(alphaMapHeight) / size.z);
    const int ax = int(c.x - float(aw / 2));
    const int az = int(c.z - float(ah / 2));
    if (az < 0 || ax < 0 || ax >= alphaMapWidth || az >= alphaMapWidth) return std::nullopt;

    Array3D<float> weights = CloneData->GetAlphamaps(ax, az, aw, ah);
    // The single strongest weight in the window chooses the layer. The comparison is strict, so on
    // a tie the first one met stays, and a window without positive weights leaves layer 0 with m
    // 0.
    float m = 0;
    int layer = 0;
    const int rows = weights.GetLength(0), cols = weights.GetLength(1), layers = weights.GetLength(2);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col)
            for (int l = 0; l < layers; ++l)
                if (weights(r, col, l) > m) {
                    m = weights(r, col, l);
                    layer = l;
                }
    if (!DeformDetails::Instance) throw std::logic_error("TerrainDeformer: no DeformDetails in the map");
    const DeformInfo& g = DeformDetails::Instance->GetGroundData(layer);
    DeformInfo out;
    out.GroundLayer = layer;
    // The weight scales the table entry: m 0.6 with a limit of 0.02 allows a rut of 0.012. The
    // step shrinks in the same way, so blended ground digs slower and shallower.
    out.DeformLimit = ClampTo(m * g.DeformLimit, 0, g.DeformLimit);
    out.DeformStep = ClampTo(m * g.DeformStep, 0, g.DeformStep);
    out.TextureEdit = g.TextureEdit;
    return out;
}

void TerrainDeformer::DeformTerrainV2(const Vector3& pos, float craterSizeInMeters, float intensity) {
    if (!terr || !terr->terrainData() || !CloneData) return;
    TerrainData& live = *terr->terrainData();
    int x0 = 0, z0 = 0;
    Array2D<float> heights;
    bool unwritten = false;
    auto writeBack = [&] {
        live.SetHeightsDelayLOD(x0, z0, heights);
        unwritten = false;
    };
    try {
        const Vector3 c = GetRelativeTerrainPositionFromPos(pos, *terr, hmWidth, hmHeight);
        const Vector3 size = live.size();
        const float d = craterSizeInMeters;
        const int w = int(float(hmWidth) / size.x * d);
        const int h = int(float(hmHeight) / size.z * d);
        x0 = int(c.x - float(w / 2));
        z0 = int(c.z - float(h / 2));
        // The live block and the reference block use the same origin and size, so heights(i, j)
        // and reference(i, j) are the same terrain sample.
        heights = live.GetHeights(x0, z0, w, h);
        const Array2D<float> reference = CloneData->GetHeights(x0, z0, w, h);
        const std::optional<DeformInfo> s = GetDeformData(pos, d);
        if (!s || h < 1) return;

        // The border fade depends on the centre only, so it is the same for every cell.
        auto fade = [](float at, float extent) {
            // e is the distance in samples to the nearer border. The fade is 1 from 10 samples
            // inwards and falls linearly: 8 samples from the border gives 1 - 2 / 10 = 0.8.
            float e = at <= extent * 0.5f ? at : extent - at;
            return 1 - std::max(0.0f, 10 - e) / 10;
        };
        const float fz = fade(c.z, float(hmWidth));
        const float fx = fade(c.x, float(hmHeight));
        // Rescales the upper half of each fade to 0..1 and multiplies them. With fx 0.8 and fz 1
        // this is 0.3 * 0.5 * 4 = 0.6. At 5 samples or fewer from a border it is 0 and nothing is
        // dug.
        const float edge = std::max(0.0f, fx - 0.5f) * std::max(0.0f, fz - 0.5f) * 4;
        const float depth = edge * s->DeformStep * intensity;
        if (depth == 0) return;

        const float cellsPerMetreX = float(hmWidth) / size.x, cellsPerMetreZ = float(hmHeight) / size.z;
        const float radius = d * 0.5f;
        for (int i = 0; i < h; ++i) {
            const float dz = (float(i) - float(h / 2)) / cellsPerMetreZ;
            for (int j = 0; j < w; ++j) {
                const float dx = (float(j) - float(w / 2)) / cellsPerMetreX;
                // Distances are compared in metres, so the disc stays round even when the samples
                // are spaced differently along x and z.
                if (!(std::sqrt(dx * dx + dz * dz) < radius)) continue;
                float& cell = heights(i, j);
                // A cell takes the full step or none. With reference 0.5, limit 0.02 and depth
                // 0.008, two passes reach 0.484; a third would give 0.476, below the floor of
                // 0.48, and is refused.
                if (cell - depth > reference(i, j) - s->DeformLimit) {
                    cell -= depth;
                    ++editCount;
                    ++cellsLowered_;
                    unwritten = true;
                    // The resynchronisation must see every cell lowered so far.
                    if (editCount.load() > kSyncAfter) {
                        writeBack();
                        SyncTerrain();
                    }
                }
            }
        }
        if (unwritten) writeBack();
    } catch (const std::exception&) {
        // Dropped: the terrain keeps what was already lowered.
        if (unwritten) {
            // The write may throw again, and an exception leaving this handler would reach the
            // caller.
            try {
                writeBack();
            } catch (const std::exception&) {
            }
        }
    }
}

void TerrainDeformer::SyncTerrain() {
    if (editCount.load() > kSyncAfter) {
        // The count restarts even when the terrain is gone, so the next resynchronisation needs
        // another full batch of lowered cells.
        editCount.store(0);
        if (terr && terr->terrainData()) terr->terrainData()->SyncHeightmap();
    }
}

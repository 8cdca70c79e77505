#pragma once
// Rut digging on one terrain. A wheel's footprint lowers the live heights in a disc; how deep one pass
// goes and how deep a rut may become come from the texture layer under it (DeformDetails), the wheel's
// speed and the distance from the terrain's border. Every limit is measured against a copy of the
// terrain data taken at the deformer's first frame, so however often the wheels pass a rut never goes
// deeper than its limit below the first ground.
//
// The heights of a footprint are lowered in a local copy and written back to the terrain once per
// footprint (level of detail deferred) and whenever a resynchronisation falls due, so the terrain holds
// every cell lowered so far even when the footprint fails part-way. The heightmap is resynchronised
// once for each 4001 lowered cells.
#include <atomic>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/PeriodicTimer.h"
#include "engine/core/Vector3.h"
#include "engine/terrain/TerrainData.h"
#include "game/terrain/DeformDetails.h"

namespace engine {
class Terrain;
}

class TerrainDeformer : public engine::Component {
  public:
    static constexpr int kSyncAfter = 4000;
    static constexpr int kSyncPeriodMs = 5000;
    // Development builds keep a full backup of the heights and weights and put it back on quit.
    static bool developmentBuild;

    int terrainDeformationTextureNum = 1;
    std::shared_ptr<engine::TerrainData> CloneData;
    engine::Ref<engine::Terrain> terr;
    int hmWidth = 0, hmHeight = 0;
    int alphaMapWidth = 0, alphaMapHeight = 0;
    int detailMapWidth = 0, detailMapHeight = 0;
    int numOfAlphaLayers = 0;
    static constexpr float DEPTH_METER_CONVERT = 0.05f;
    static constexpr float TEXTURE_SIZE_MULTIPLIER = 1.25f;
    engine::Array2D<float> heightMapBackup;
    engine::Array3D<float> alphaMapBackup;
    // Cells lowered since the last resynchronisation; the timer thread reads it.
    std::atomic<int> editCount{0};
    engine::PeriodicTimer syncTimer;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // Digs a disc of the given diameter (metres) at a world point; updateTexture is not used.
    void DestroyTerrain(const engine::Vector3& pos, float craterSizeInMeters, float intensity,
                        bool updateTexture = false);
    void DeformTerrainV2(const engine::Vector3& pos, float craterSizeInMeters, float intensity);
    // The effective step and limit for a footprint; nothing when it leaves the texture weights at the
    // lower or left border. Throws when the weights cannot be read or there is no strength table.
    std::optional<DeformInfo> GetDeformData(const engine::Vector3& pos, float craterSizeInMeters) const;
    static engine::Vector3 GetNormalizedPositionRelativeToTerrain(const engine::Vector3& pos,
                                                                  const engine::Terrain& terrain);
    static engine::Vector3 GetRelativeTerrainPositionFromPos(const engine::Vector3& pos,
                                                             const engine::Terrain& terrain, int mapWidth,
                                                             int mapHeight);
    // Resynchronises the heightmap once more than 4000 cells were lowered since the last time.
    void SyncTerrain();

    // Cells lowered since the start (for the figures of a run).
    long long cellsLowered() const { return cellsLowered_; }
    // Whether the timer has asked for a resynchronisation check that has not run yet.
    bool syncRequested() const { return syncRequested_.load(); }

  private:
    std::atomic<bool> syncRequested_{false};
    long long cellsLowered_ = 0;
};

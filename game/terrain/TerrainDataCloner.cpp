/*
 * Fills a new TerrainData from the source in two steps. The resolutions, size, prototypes and
 * layers go in first, then the weights, heights and densities that are laid out by them, each map
 * read and written whole from its origin.
 */
#include "game/terrain/TerrainDataCloner.h"

using namespace engine;

std::shared_ptr<TerrainData> TerrainDataCloner::Clone(const TerrainData& source) {
    auto copy = std::make_shared<TerrainData>();
    copy->SetAlphamapResolution(source.alphamapResolution());
    copy->SetBaseMapResolution(source.baseMapResolution());
    copy->SetDetailPrototypes(source.detailPrototypes());
    copy->SetDetailResolution(source.detailResolution(), 16);
    copy->SetHeightmapResolution(source.heightmapResolution());
    copy->SetSize(source.size());
    copy->SetTerrainLayers(source.terrainLayers());
    copy->thickness = source.thickness;
    copy->wavingGrassAmount = source.wavingGrassAmount;
    copy->wavingGrassSpeed = source.wavingGrassSpeed;
    copy->wavingGrassStrength = source.wavingGrassStrength;
    copy->wavingGrassTint = source.wavingGrassTint;

    const int cells = source.alphamapResolution();
    copy->SetAlphamaps(0, 0, source.GetAlphamaps(0, 0, cells, cells));
    const int samples = source.heightmapResolution();
    copy->SetHeights(0, 0, source.GetHeights(0, 0, samples, samples));
    const int details = source.detailResolution();
    // Each detail prototype has its own density map, addressed by the prototype's index. A terrain
    // without prototypes skips the loop and the copy gets no densities.
    for (int layer = 0; layer < int(source.detailPrototypes().size()); ++layer)
        copy->SetDetailLayer(0, 0, layer, source.GetDetailLayer(0, 0, details, details, layer));
    return copy;
}

/*
 * Loads the map's bytes into a quadtree once and answers ground queries from it. SurfaceMapNode
 * does the parsing and the search, while this component supplies the fallback kind. Queries made
 * before Start, or after a failed load, find no tree and get defaultSurface.
 */
#include "game/terrain/SurfaceMap.h"

#include "engine/core/Color.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using namespace engine;

#ifdef NDEBUG
bool SurfaceMap::drawLines = false;
#else
bool SurfaceMap::drawLines = true;
#endif

namespace {

Color LineColor(SurfaceType t) {
    switch (int(t)) {
        case 0:
            return Color(1, 0, 0, 1);
        case 1:
            return Color(0, 0, 1, 1);
        case 2:
            return Color(1, 0.92f, 0.016f, 1);
        case 3:
            return Color(0, 1, 0, 1);
        default:
            return Color(1, 0, 1, 1);
    }
}

}  // namespace

void SurfaceMap::Start() {
    Load();
}

void SurfaceMap::Load() {
    // The old tree goes first, so a reload that fails does not leave the previous map answering.
    quadTree.reset();
    // A missing or empty map is a normal case and is not logged.
    if (!surfaceMap || surfaceMap->size() <= 1) return;
    std::string error;
    quadTree = SurfaceMapNode::Read(*surfaceMap, error);
    if (!quadTree) {
        Debug::LogError("Surface map of " + gameObject()->name + ": " + error + "; every point reads as " +
                        SurfaceTypeName(defaultSurface));
        return;
    }
    if (!drawLines) return;
    // The triangles as lines on the ground plane, for a look at what was loaded.
    GameObject* lines = GameObject::Create("SurfaceMapLines");
    lines->transform()->SetParent(transform(), false);
    auto material = std::make_shared<Material>("Unlit/Color", MaterialKind::Unlit);
    for (const SurfaceMapTriangle& t : quadTree->triangles) {
        GameObject* g = GameObject::Create("Triangle");
        g->transform()->SetParent(lines->transform(), false);
        auto* lr = g->AddComponent<LineRenderer>();
        lr->SetSharedMaterial(material);
        lr->startColor = lr->endColor = LineColor(t.type);
        // The first corner is repeated to close the outline: four points for three edges.
        lr->SetPositions({t.a, t.b, t.c, t.a});
    }
    Destroy(lines, kLinesSeconds);
}

SurfaceType SurfaceMap::GetSurfaceType(const Vector3& position) const {
    if (!quadTree) return defaultSurface;
    // Height plays no part, so a bridge and the ground beneath it read as the same kind.
    return quadTree->Find(position.x, position.z).value_or(defaultSurface);
}

/*
 * Turns the "surfaceAreas" polygons of a map into the bytes of a surface map file, and gives a
 * running map the file kept on disk. Parsing yields plain figures, PlaceSurfaceAreas makes scene
 * objects of them, and BuildSurfaceMapFile has each object cut itself into triangles, which go
 * into one tree that is written out. FitSurfaceMap takes no part in that chain: it reads the kept
 * file alone, so changed polygons reach a map only once its file has been built again.
 */
#include "content/maps/SurfaceAreas.h"

#include "content/Content.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"
#include "game/terrain/IndicateSurfaceMap.h"
#include "game/terrain/SurfaceMap.h"
#include "game/terrain/SurfaceMapArea.h"

namespace content {

namespace {

using namespace engine;

std::string MapsFile() {
    return ContentDir() + "/maps/maps.json";
}

// Tries each value from 0 to 255 and keeps those IsSurfaceType accepts, so there is no second list
// to maintain. Built once, at the first call.
const std::vector<std::string>& KindNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int v = 0; v < 256; ++v)
            if (IsSurfaceType(v)) n.push_back(SurfaceTypeName(SurfaceType(v)));
        return n;
    }();
    return names;
}

SurfaceAreaFigures ReadArea(const DataValue& a) {
    if (!a.IsObject()) a.Expected("an area {\"surface\": KIND, \"corners\": [[x, z], ...]}");
    SurfaceAreaFigures out;
    // Choice gives an index into KindNames, and the name found there is parsed back to its type.
    // The result is dereferenced unchecked, so ParseSurfaceType must know every name that
    // SurfaceTypeName gives.
    out.type = *ParseSurfaceType(KindNames()[a.Choice("surface", KindNames())]);
    for (const DataValue& c : a.Get("corners").Items(3)) {
        if (!c.IsList()) c.Expected("a corner [x, z]");
        auto xz = c.AsNumbers(2, -1e6f, 1e6f);
        out.corners.emplace_back(xz[0], xz[1]);
    }
    return out;
}

}  // namespace

std::vector<SurfaceAreaFigures> ParseSurfaceAreas(const std::string& text, const std::string& source,
                                                  const std::string& map, std::vector<std::string>& errors) {
    std::vector<SurfaceAreaFigures> out;
    // This outer collector catches what spoils the whole text, while the inner one works per area:
    // with the second of three areas broken, the first and third are still returned.
    CollectDataErrors(errors, [&] {
        DataFile file = DataFile::Parse(text, source);
        auto areas = file.root().Object(map).Find("surfaceAreas");
        // A map without the entry is no error: the list comes back empty and errors stays as it
        // was.
        if (!areas) return;
        // A broken area is left out alone.
        for (const DataValue& a : areas->Items())
            CollectDataErrors(errors, [&] { out.push_back(ReadArea(a)); });
    });
    return out;
}

std::vector<SurfaceAreaFigures> SurfaceAreasOf(const std::string& map, std::vector<std::string>& errors) {
    auto text = ReadTextFile(MapsFile());
    if (!text) {
        // The DataError is made for its wording only and not thrown, so an unreadable file lands
        // in the same list as the parse errors.
        errors.push_back(DataError(MapsFile(), "", "cannot be read").what());
        return {};
    }
    return ParseSurfaceAreas(*text, MapsFile(), map, errors);
}

GameObject* PlaceSurfaceAreas(const std::vector<SurfaceAreaFigures>& areas) {
    GameObject* root = GameObject::Create("SurfaceAreas");
    int n = 0;
    for (const SurfaceAreaFigures& a : areas) {
        GameObject* g =
            GameObject::Create("SurfaceArea " + std::to_string(++n) + " " + SurfaceTypeName(a.type));
        g->transform()->SetParent(root->transform(), false);
        GameObject* markers = GameObject::Create("Markers");
        markers->transform()->SetParent(g->transform(), false);
        for (std::size_t k = 0; k < a.corners.size(); ++k) {
            GameObject* corner = GameObject::Create("Marker " + std::to_string(k));
            corner->transform()->SetParent(markers->transform(), false);
            // A world position, set after parenting: corner (12, -5) stands at x 12, y 0, z -5.
            corner->transform()->SetPosition({a.corners[k].first, 0, a.corners[k].second});
        }
        g->AddComponent<SurfaceMapArea>()->surfaceType = a.type;
    }
    return root;
}

// Use out only when this returns true. After a failure its area count covers the areas cut so far,
// while file is still empty.
bool BuildSurfaceMapFile(GameObject* root, BuiltSurfaceMap& out, std::string& error) {
    out = {};
    std::vector<SurfaceMapTriangle> all;
    for (SurfaceMapArea* area : root->GetComponentsInChildren<SurfaceMapArea>(true)) {
        std::vector<Vector3> v;
        std::vector<int> t;
        if (!area->Generate(v, t)) {
            error = area->gameObject()->name +
                    ": its corners do not make a polygon (fewer than three distinct "
                    "points, or edges that cross)";
            return false;
        }
        // The indexes come in threes: six of them give triangles at i = 0 and i = 3. Writing the
        // test as i + 2 < size also copes with an empty list, where size - 2 would wrap round.
        for (std::size_t i = 0; i + 2 < t.size(); i += 3)
            all.push_back({v[std::size_t(t[i])], v[std::size_t(t[i + 1])], v[std::size_t(t[i + 2])],
                           area->surfaceType});
        ++out.areas;
    }
    // Counted before the move below, which hands the triangles over to the tree.
    out.triangles = int(all.size());
    auto tree = SurfaceMapNode::Build(std::move(all));
    out.file = tree->Write();
    // Counts the nodes with a stack of borrowed pointers, valid while tree lives. A null child is
    // skipped, so a root with four leaves counts as five.
    std::vector<const SurfaceMapNode*> stack{tree.get()};
    while (!stack.empty()) {
        const SurfaceMapNode* n = stack.back();
        stack.pop_back();
        ++out.nodes;
        for (const auto* c : {&n->NW, &n->NE, &n->SW, &n->SE})
            if (*c) stack.push_back(c->get());
    }
    return true;
}

std::string SurfaceMapFilePath(const std::string& map) {
    return ContentDir() + "/maps/surfacemaps/" + map + ".bytes";
}

SurfaceMapAsset ReadSurfaceMapAsset(const std::string& path) {
    auto bytes = ReadTextFile(path);
    if (!bytes) return nullptr;
    // An empty file gives an empty vector, not null; null is kept for a file that cannot be read.
    return std::make_shared<const std::vector<std::uint8_t>>(bytes->begin(), bytes->end());
}

void FitSurfaceMap(const MapFigures& f, UILabel* label) {
    GameObject* g = GameObject::Create("SurfaceMap");
    auto* map = g->AddComponent<SurfaceMap>();
    map->surfaceMap = ReadSurfaceMapAsset(SurfaceMapFilePath(f.name));
    if (!map->surfaceMap)
        Debug::LogError(SurfaceMapFilePath(f.name) + ": cannot be read; the map has no surface map");
    // The label is optional; the surface map itself is fitted before this point either way.
    if (!label) return;
    auto* indicate = label->gameObject()->AddComponent<IndicateSurfaceMap>();
    indicate->outText = label;
}

}  // namespace content

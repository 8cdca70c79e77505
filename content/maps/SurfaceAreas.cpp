#include "content/maps/SurfaceAreas.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/Content.h"
#include "engine/ui/Widgets.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/terrain/IndicateSurfaceMap.h"
#include "game/terrain/SurfaceMap.h"
#include "game/terrain/SurfaceMapArea.h"

namespace content {

namespace {

using nlohmann::json;
using namespace engine;

std::string MapsFile() {
    return ContentDir() + "/maps/maps.json";
}

SurfaceAreaFigures ReadArea(const json& a) {
    if (!a.is_object()) throw std::runtime_error("must be an object");
    SurfaceAreaFigures out;
    auto type = ParseSurfaceType(a.value("surface", ""));
    if (!type)
        throw std::runtime_error(
            "'surface' must name a ground kind (TARMAC, ..., GRASS, CUSTOM01 .. CUSTOM20)");
    out.type = *type;
    auto corners = a.find("corners");
    if (corners == a.end() || !corners->is_array() || corners->size() < 3)
        throw std::runtime_error("'corners' must list at least three [x, z]");
    for (const json& c : *corners) {
        if (!c.is_array() || c.size() != 2 || !c[0].is_number() || !c[1].is_number() ||
            !std::isfinite(c[0].get<float>()) || !std::isfinite(c[1].get<float>()))
            throw std::runtime_error("each corner must be [x, z]");
        out.corners.emplace_back(c[0].get<float>(), c[1].get<float>());
    }
    return out;
}

}  // namespace

std::vector<SurfaceAreaFigures> ParseSurfaceAreas(const std::string& text, const std::string& source,
                                                  const std::string& map, std::vector<std::string>& errors) {
    std::vector<SurfaceAreaFigures> out;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        errors.push_back(source + ": not a JSON object");
        return out;
    }
    auto m = doc.find(map);
    if (m == doc.end() || !m->is_object()) {
        errors.push_back(source + ": no map " + map);
        return out;
    }
    auto areas = m->find("surfaceAreas");
    if (areas == m->end()) return out;
    if (!areas->is_array()) {
        errors.push_back(source + ": map " + map + ": 'surfaceAreas' must be a list");
        return out;
    }
    for (std::size_t i = 0; i < areas->size(); ++i) {
        try {
            out.push_back(ReadArea((*areas)[i]));
        } catch (const std::exception& e) {
            errors.push_back(source + ": map " + map + ": surface area " + std::to_string(i + 1) + ": " +
                             e.what());
        }
    }
    return out;
}

std::vector<SurfaceAreaFigures> SurfaceAreasOf(const std::string& map, std::vector<std::string>& errors) {
    std::ifstream in(MapsFile(), std::ios::binary);
    if (!in) {
        errors.push_back(MapsFile() + ": cannot be read");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseSurfaceAreas(text.str(), MapsFile(), map, errors);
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
            corner->transform()->SetPosition({a.corners[k].first, 0, a.corners[k].second});
        }
        g->AddComponent<SurfaceMapArea>()->surfaceType = a.type;
    }
    return root;
}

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
        for (std::size_t i = 0; i + 2 < t.size(); i += 3)
            all.push_back({v[std::size_t(t[i])], v[std::size_t(t[i + 1])], v[std::size_t(t[i + 2])],
                           area->surfaceType});
        ++out.areas;
    }
    out.triangles = int(all.size());
    auto tree = SurfaceMapNode::Build(std::move(all));
    out.file = tree->Write();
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

void FitSurfaceMap(const MapFigures& f, UILabel* label) {
    GameObject* g = GameObject::Create("SurfaceMap");
    auto* map = g->AddComponent<SurfaceMap>();
    std::ifstream in(SurfaceMapFilePath(f.name), std::ios::binary);
    if (in)
        map->surfaceMap = std::make_shared<const std::vector<std::uint8_t>>(
            std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    else
        Debug::LogError(SurfaceMapFilePath(f.name) + ": cannot be read; the map has no surface map");
    auto* indicate = label->gameObject()->AddComponent<IndicateSurfaceMap>();
    indicate->outText = label;
}

}  // namespace content

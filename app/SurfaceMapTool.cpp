// rutmark surfacemap build --map NAME OUT
//   Cuts the map's surface areas (maps.json) into triangles, builds the surface map file and writes it
//   to OUT; prints {"map":…,"areas":…,"triangles":…,"nodes":…,"bytes":…}.
// rutmark surfacemap query FILE X Z
//   The ground kind the map's SurfaceMap gives at world (X, Z) from that file: {"x":…,"z":…,
//   "surface":"GRASS","type":7,"label":"GRASS"}. A broken file is reported on stderr and answered with
//   the default surface (exit 1).
// Errors in the arguments or files that cannot be read or written: one line on stderr, exit 2.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Tools.h"
#include "content/maps/MapData.h"
#include "content/maps/SurfaceAreas.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/terrain/IndicateSurfaceMap.h"
#include "game/terrain/SurfaceMap.h"

namespace app {
namespace {

const char* kUsage = "usage: rutmark surfacemap build --map NAME OUT | query FILE X Z";

// Returns the exit code 2, so a caller can report and leave in one statement.
int Fail(const std::string& why) {
    std::fprintf(stderr, "rutmark surfacemap: %s\n", why.c_str());
    return 2;
}

// std::stod stops at the first character it cannot use, so "12abc" parses as 12 with used = 2 and
// is refused because the text has 5 characters. It also accepts "inf" and "nan", which isfinite
// turns away. Text without a number, or one out of range, throws and becomes false.
bool Coordinate(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

// A quiet engine for the tool's objects; console errors are collected instead of echoed.
struct ToolEngine {
    // Members are built in this order, so the engine is already up when the constructor body adds
    // the sink.
    engine::Engine e{[] {
        engine::EngineOptions o;
        o.headless = true;
        return o;
    }()};
    std::vector<std::string> errors;
    int sink;
    ToolEngine() {
        engine::Debug::SetEcho(false);
        // The sink keeps this object's address, so a ToolEngine has to stay where it was made
        // until the destructor removes the sink. Warnings count as errors here: whatever is not a
        // plain Log line is collected.
        sink = engine::Debug::AddSink([this](engine::LogType t, std::string_view l) {
            if (t != engine::LogType::Log) errors.emplace_back(l);
        });
    }
    ~ToolEngine() { engine::Debug::RemoveSink(sink); }
};

int Build(const std::vector<std::string>& args) {
    std::string map, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--map") {
            if (i + 1 >= args.size()) return Fail("--map needs a map name");
            map = args[++i];
        } else if (out.empty() && !args[i].empty() && args[i][0] != '-') {
            out = args[i];
        } else {
            return Fail("unknown argument '" + args[i] + "'\n" + kUsage);
        }
    }
    if (map.empty() || out.empty()) return Fail(kUsage);
    if (!content::Maps().count(map)) {
        std::string known;
        for (const auto& [name, f] : content::Maps()) known += (known.empty() ? "" : ", ") + name;
        return Fail("no map named '" + map + "' (maps: " + known + ")");
    }
    std::vector<std::string> errors;
    auto areas = content::SurfaceAreasOf(map, errors);
    // All the problems found in the areas are listed before giving up, so that they can be mended
    // in one go.
    for (const std::string& e : errors) std::fprintf(stderr, "rutmark surfacemap: %s\n", e.c_str());
    if (!errors.empty()) return 2;
    if (areas.empty()) return Fail("map " + map + " has no surface areas");
    content::BuiltSurfaceMap built;
    std::string error;
    {
        // The engine is needed only while the map is built; the result lies in built, outside this
        // scope, and outlives it.
        ToolEngine te;
        if (!content::BuildSurfaceMapFile(content::PlaceSurfaceAreas(areas), built, error))
            return Fail("map " + map + ": " + error);
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(built.file.data()), std::streamsize(built.file.size()));
    // Closing flushes what is still buffered, so the one test below covers a failed open, a failed
    // write and a failed flush.
    file.close();
    if (!file) return Fail(out + ": cannot be written");
    nlohmann::ordered_json line = {{"map", map},
                                   {"areas", built.areas},
                                   {"triangles", built.triangles},
                                   {"nodes", built.nodes},
                                   {"bytes", built.file.size()}};
    std::printf("%s\n", line.dump().c_str());
    return 0;
}

int Query(const std::vector<std::string>& args) {
    double x, z;
    // The count is checked first because the lines below index args[0] to args[2].
    if (args.size() != 3) return Fail(kUsage);
    if (!Coordinate(args[1], x) || !Coordinate(args[2], z)) return Fail("X and Z must be numbers");
    SurfaceMapAsset bytes = content::ReadSurfaceMapAsset(args[0]);
    if (!bytes) return Fail(args[0] + ": cannot be read");
    SurfaceType type;
    std::vector<std::string> errors;
    {
        ToolEngine te;
        engine::GameObject* g = engine::GameObject::Create(args[0]);
        auto* map = g->AddComponent<SurfaceMap>();
        // No frame is run here, so the component gets its data and is loaded by hand, in that
        // order, before it is asked for a surface.
        map->surfaceMap = bytes;
        map->Load();
        type = map->GetSurfaceType({float(x), 0, float(z)});
        // Copied out before te goes out of scope, and after the query, so that messages from both
        // the loading and the lookup are kept.
        errors = te.errors;
    }
    for (const std::string& e : errors) std::fprintf(stderr, "rutmark surfacemap: %s\n", e.c_str());
    nlohmann::ordered_json line = {{"x", x},
                                   {"z", z},
                                   {"surface", SurfaceTypeName(type)},
                                   {"type", int(type)},
                                   {"label", IndicateSurfaceMap::Label(type)}};
    std::printf("%s\n", line.dump().c_str());
    // The answer has been printed in either case; the exit code alone tells a caller reading
    // stdout that messages were collected.
    return errors.empty() ? 0 : 1;
}

int SurfaceMapTool(const std::vector<std::string>& args) {
    // The subcommand is dropped from the list, so in "query FILE 3 4" Query sees three arguments
    // with FILE as args[0].
    if (!args.empty() && args[0] == "build") return Build({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "query") return Query({args.begin() + 1, args.end()});
    return Fail(kUsage);
}

ToolRegistrar reg("surfacemap", &SurfaceMapTool);

}  // namespace
}  // namespace app

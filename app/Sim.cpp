// rutmark sim KIND [ARGS...]: dispatches to the simulation kinds registered through app/Sim.h.
#include "app/Sim.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/SceneCarLoader.h"

namespace app {

// The map is built on first call, because registrars in other files add to it during static
// initialization, whose order across files is not fixed.
std::map<std::string, ToolFn>& SimCommands() {
    static std::map<std::string, ToolFn> commands;
    return commands;
}

// Only picks the name, from process id and clock, so that runs side by side get different folders;
// Open creates it.
ScratchPrefs::ScratchPrefs() {
    path_ = std::filesystem::temp_directory_path() /
            ("rutmark-sim-" + std::to_string(::getpid()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
}

// Closes the store before deleting the folder that holds its file. The error_code overload keeps a
// failed removal from throwing out of the destructor.
ScratchPrefs::~ScratchPrefs() {
    engine::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool ScratchPrefs::Open(const char* tool) {
    try {
        std::filesystem::create_directories(path_);
        engine::PlayerPrefs::Open((path_ / "prefs.sqlite").string());
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rutmark sim %s: %s\n", tool, e.what());
        return false;
    }
}

namespace {

// Passes on the arguments without the kind. With no kind or an unknown one it lists the registered
// kinds in the map's sorted order, as in "dig | event".
int SimTool(const std::vector<std::string>& args) {
    auto& commands = SimCommands();
    if (!args.empty())
        if (auto it = commands.find(args[0]); it != commands.end())
            return it->second(std::vector<std::string>(args.begin() + 1, args.end()));
    std::string kinds;
    for (const auto& [name, fn] : commands) kinds += (kinds.empty() ? "" : " | ") + name;
    std::fprintf(stderr, "usage: rutmark sim %s ...\n", kinds.empty() ? "KIND" : kinds.c_str());
    return 2;
}

ToolRegistrar reg("sim", &SimTool);

}  // namespace
int ProblemsToStderr() {
    engine::Debug::SetEcho(false);
    return engine::Debug::AddSink([](engine::LogType type, std::string_view line) {
        // The view need not end in a null character, so its length is passed along.
        if (type != engine::LogType::Log) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    });
}

// Looks among the registered templates, so content must be registered first.
std::string UnknownCar(const std::string& car) {
    if (car.empty() || engine::Templates::Has(SceneCarLoader::kTemplatePrefix + car)) return {};
    std::string known;
    for (const std::string& p : engine::Templates::Paths(SceneCarLoader::kTemplatePrefix))
        known += (known.empty() ? "" : ", ") + p.substr(SceneCarLoader::kTemplatePrefix.size());
    return "no car named '" + car + "' (cars: " + known + ")";
}

}  // namespace app

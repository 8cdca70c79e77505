#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "app/Tools.h"
#include "content/Content.h"
#include "content/cars/CarData.h"
#include "engine/prefs/DataDir.h"

namespace app {
std::map<std::string, ToolFn>& Tools() {
    static std::map<std::string, ToolFn> tools;
    return tools;
}
}  // namespace app

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Players' own cars live in the data folder, which must be known before the cars are read.
    std::string dataDir = engine::DefaultDataDir();
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--data-dir" && !args[i + 1].empty()) dataDir = args[i + 1];
    content::SetModsFolder((std::filesystem::path(dataDir) / "mods").string());
    content::RegisterContent();
    if (!args.empty()) {
        auto& tools = app::Tools();
        if (auto it = tools.find(args[0]); it != tools.end())
            return it->second(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    // Without its cars the game would start with nothing to drive. What is wrong with them is on the
    // console already (reading them logged it).
    if (!content::StartupErrors().empty()) {
        std::fprintf(stderr, "rutmark: the game cannot start without its cars\n");
        return 2;
    }
    if (std::find(args.begin(), args.end(), "--screenshot") != args.end()) return app::RunScreenshot(args);
    if (std::find(args.begin(), args.end(), "--headless") != args.end()) return app::RunHeadless(args);
    return app::RunWindow(args);
}

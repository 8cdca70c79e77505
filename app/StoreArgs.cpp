#include "app/StoreArgs.h"

#include <filesystem>

#include "engine/prefs/DataDir.h"

namespace app {

bool TakeDataDir(std::vector<std::string>& args, std::string& dataDir, std::string& why) {
    dataDir.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--data-dir") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            why = "--data-dir needs a folder";
            return false;
        }
        dataDir = args[i + 1];
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        --i;
    }
    if (dataDir.empty()) dataDir = engine::DefaultDataDir();
    return true;
}

std::string PrefsPath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "prefs.sqlite").string();
}

}  // namespace app

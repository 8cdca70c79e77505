/*
 * Settles which folder holds the game's data, from the command line or else the default, and opens
 * the preferences store there before pointing the engine at it.
 */
#include "app/StoreArgs.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/PlayerPrefs.h"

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
        // Steps back onto the argument that slid into this place; at i = 0 the unsigned value
        // wraps and ++i brings it back to 0. If the option is repeated, the last folder wins.
        --i;
    }
    if (dataDir.empty()) dataDir = engine::DefaultDataDir();
    return true;
}

std::string PrefsPath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "prefs.sqlite").string();
}

bool OpenGameData(std::string& dataDir) {
    if (dataDir.empty()) dataDir = engine::DefaultDataDir();
    // With an error code create_directories does not throw; only a failing Open makes this return
    // false.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    try {
        engine::PlayerPrefs::Open(PrefsPath(dataDir));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rutmark: %s\n", e.what());
        return false;
    }
    engine::Application::SetPersistentDataPath(dataDir);
    return true;
}

}  // namespace app

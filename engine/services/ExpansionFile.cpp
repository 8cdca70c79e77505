/*
 * Decides once whether the start-up may go on. Start settles it immediately when it can; otherwise
 * Tick looks at the disk about once a second. Both end in SetReady, which sets the flag before
 * raising becameReady.
 */
#include "engine/services/ExpansionFile.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Settings.h"

namespace engine {

std::string ExpansionFileDownloader::MainFilePath() {
    std::string name = "main." + Application::version() + "." + Application::identifier() + ".obb";
    return (std::filesystem::path(Application::persistentDataPath()) / name).string();
}

void ExpansionFileDownloader::Start(bool pass) {
    if (started_) return;
    started_ = true;
    if (Application::platform() != RuntimePlatform::Android) return SetReady("not needed on this platform");
    if (pass || Settings::GetBool("obb.pass", false)) return SetReady("passed");
    std::error_code ec;
    if (std::filesystem::is_regular_file(MainFilePath(), ec)) return SetReady("found " + MainFilePath());
    Say("waiting for " + MainFilePath());
    nextLook_ = Now() + 1.0;
}

void ExpansionFileDownloader::Tick() {
    // The tiny tolerance lets a look that is due at this frame time through despite floating-point
    // rounding.
    if (!started_ || ready_ || Now() + 1e-9 < nextLook_) return;
    nextLook_ = Now() + 1.0;
    std::error_code ec;
    if (std::filesystem::is_regular_file(MainFilePath(), ec)) SetReady("found " + MainFilePath());
}

void ExpansionFileDownloader::SetReady(const std::string& why) {
    ready_ = true;
    Say("ready (" + why + ")");
    // This can run inside Start, so a listener added after Start has to check ready() as well.
    Guarded("ready handler", [this] { becameReady.Raise(); });
}

}  // namespace engine

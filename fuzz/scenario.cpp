// Scenario files are written by hand and passed on: the runner must read any of them into steps or a
// line naming the file and its fault, and the steps it accepts must play on a running game without
// crashing. Each input is read as the game reads a scenario file, then played at once on the sandbox
// scene of a fresh headless engine.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/GameScenario.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/headless/Scenario.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

struct Setup {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("rutmark-fuzz-scenario-" + std::to_string(::getpid()));
    std::string file = (dir / "input.txt").string();
    Setup() {
        std::filesystem::create_directories(dir);
        engine::Debug::SetEcho(false);
        content::RegisterContent();
        engine::PlayerPrefs::Open((dir / "prefs.sqlite").string());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    std::ofstream(setup.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::optional<engine::Scenario> scenario;
    // An unreadable file or line is an error message; nothing else may come out of the reader.
    if (!app::LoadGameScenario(setup.file, scenario)) return 0;
    if (!scenario) __builtin_trap();
    if (scenario->LastTime() > engine::Scenario::kMaxTime) __builtin_trap();

    engine::EngineOptions options;
    options.headless = true;
    engine::Engine e(options);
    e.LoadSceneAsync("Sandbox", true);
    e.Frame();
    // Every step is due at once; a failed check is an answer too.
    e.clock.time = engine::Scenario::kMaxTime + 1;
    scenario->RunDue(e);
    e.Frame();
    return 0;
}

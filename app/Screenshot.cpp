// rutmark --screenshot FILE: runs a scene on the simulated clock in a hidden window and writes the
// last frame as a PNG. Needs a display (a desktop, or Xvfb). A scenario may play on the way; its
// screenshot lines keep frames of their own, and a failed check makes the exit status 1. With --bot the
// driving bot drives the scene's car meanwhile.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/GameScenario.h"
#include "app/Headless.h"
#include "app/NumberArgs.h"
#include "app/StoreArgs.h"
#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Text.h"
#include "engine/window/Window.h"
#include "game/controls/DrivingBot.h"

namespace app {

namespace {

int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "rutmark: %s\nusage: rutmark --screenshot FILE [--scene NAME] [--seconds S] [--size WxH] "
                 "[--data-dir DIR] [--seed N] [--scenario FILE] [--bot]\n",
                 why.c_str());
    return 2;
}

}  // namespace

// Checks the options, the scenario, the display and the scene name before the game data is opened,
// so a bad command line ends with 2 before any store is touched. After that, 1 means a failed
// scenario check or an unwritten PNG, and 2 a window, OpenGL or font error.
int RunScreenshot(const std::vector<std::string>& args) {
    std::string file, scene, dataDir, scenarioFile;
    double seconds = 3;
    bool secondsGiven = false;
    int width = 1280, height = 720;
    std::uint32_t seed = 0;
    bool bot = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last matches no branch below and is reported as
        // unknown; only --screenshot has a message of its own for that.
        bool hasValue = i + 1 < args.size();
        if (a == "--bot") {
            bot = true;
        } else if (a == "--screenshot") {
            // A following option is not taken as the file name: "--screenshot --bot" is an error,
            // not a picture called --bot.
            if (!hasValue || args[i + 1].rfind("--", 0) == 0) return Usage("--screenshot needs a file");
            file = args[++i];
        } else if (a == "--scene" && hasValue) {
            scene = args[++i];
        } else if (a == "--data-dir" && hasValue) {
            dataDir = args[++i];
        } else if (a == "--scenario" && hasValue) {
            scenarioFile = args[++i];
        } else if (a == "--seconds" && hasValue) {
            if (!ParseSeconds(args[++i], seconds)) return Usage("--seconds needs a number of seconds, 0 to 86400");
            secondsGiven = true;
        } else if (a == "--size" && hasValue) {
            if (!ParseSize(args[++i], width, height)) return Usage("--size needs WIDTHxHEIGHT (1 to 8192 each)");
        } else if (a == "--seed" && hasValue) {
            if (!ParseSeed(args[++i], seed)) return Usage("--seed needs a whole number, 0 to 4294967295");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    if (file.empty()) return Usage("--screenshot needs a file");
    std::optional<engine::Scenario> scenario;
    if (!LoadGameScenario(scenarioFile, scenario)) return 2;
    // Runs a little past the scenario's last time, so the loop does not stop before that line is
    // due: a last line at 10 s gives 10.05 s. An explicit --seconds wins, even if it cuts the
    // scenario short.
    if (scenario && !secondsGiven) seconds = scenario->LastTime() + 0.05;

    std::string why;
    if (!engine::Window::DisplayAvailable(&why)) {
        std::fprintf(stderr, "rutmark: a screenshot needs a display (%s); run it under Xvfb\n", why.c_str());
        return 2;
    }
    // Has to come before the scene lookups below, which search the registered content.
    content::RegisterContent();
    if (scene.empty()) scene = content::FirstScene();
    if (!engine::SceneManager::HasScene(scene)) return Usage("no scene named '" + scene + "'");

    if (!OpenGameData(dataDir)) return 2;

    int status = 0;
    try {
        engine::WindowOptions wo;
        wo.width = width;
        wo.height = height;
        wo.vsync = false;
        wo.hidden = true;
        // Made before the renderer, because OpenGL calls need a current context; as locals they
        // are destroyed in reverse order, so the window outlives the renderer.
        engine::Window window(wo);
        engine::EngineOptions eo;
        // The simulated clock: the same scene and seconds give the same picture.
        eo.headless = true;
        eo.seed = seed;
        eo.screenWidth = width;
        eo.screenHeight = height;
        engine::Engine e(eo);
        engine::GlRenderer renderer;
        engine::Debug::Log("OpenGL: " + window.GlRenderer());
        int sink = 0;
        if (scenario) {
            sink = engine::Debug::AddSink(
                [&](engine::LogType, std::string_view line) { scenario->SeeLogLine(std::string(line)); });
            // Draws a frame of its own, because the loop below draws nothing until the last second
            // and a scenario may ask for a picture earlier.
            scenario->SetScreenshotTaker([&](const std::string& shot, std::string& error) {
                renderer.DrawFrame(width, height);
                return WriteFramePng(renderer, shot, error);
            });
        }
        if (bot) DrivingBot::Spawn();
        e.LoadSceneAsync(scene, true);
        // Only the last second is drawn: enough for flares to fade in and trails to form.
        bool drew = false;
        // The small tolerance absorbs rounding in the summed frame times: a clock at 2.9999999999
        // counts as 3 s and does not run one more frame.
        while (!e.quitRequested() && e.clock.time < seconds - 1e-9) {
            window.PumpEvents(engine::InputSystem::Current());
            // Due lines run before the frame, so what they do is in place when it is simulated. A
            // failed check ends the loop, but the picture is still written below, showing the last
            // frame drawn.
            if (scenario && !scenario->RunDue(e)) {
                std::printf("%s\n", scenario->failure().c_str());
                status = 1;
                break;
            }
            e.Frame();
            // With the default 3 s, drawing starts once the clock reaches 2 s; at 1 s or less
            // every frame is drawn.
            if (e.clock.time >= seconds - 1.0) {
                renderer.DrawFrame(width, height);
                drew = true;
            }
        }
        // The sink's lambda holds references to locals of this function, so it must not outlive
        // them; 0 means none was added.
        if (sink) engine::Debug::RemoveSink(sink);
        // Covers runs that end before any frame was drawn here, such as --seconds 0, an early quit
        // or an early failed check.
        if (!drew) renderer.DrawFrame(width, height);
        if (std::string error; !WriteFramePng(renderer, file, error)) {
            std::fprintf(stderr, "rutmark: %s\n", error.c_str());
            status = 1;
        } else {
            std::printf("screenshot %s: %dx%d, scene %s at %.2f s, %d draw calls\n", file.c_str(), width, height,
                        e.activeScene() ? e.activeScene()->name().c_str() : "", e.clock.time,
                        renderer.stats().drawCalls);
        }
        if (!e.quitRequested()) e.Quit();
    } catch (const engine::WindowError& ex) {
        std::fprintf(stderr, "rutmark: %s\n", ex.what());
        status = 2;
    } catch (const engine::GlError& ex) {
        std::fprintf(stderr, "rutmark: %s\n", ex.what());
        status = 2;
    } catch (const engine::FontError& ex) {
        std::fprintf(stderr, "rutmark: %s\n", ex.what());
        status = 2;
    }
    // Comes after the try block, so the engine is already destroyed when the store closes, on the
    // normal path and after a caught error alike.
    engine::PlayerPrefs::Close();
    return status;
}

}  // namespace app

// The game in a desktop window: the engine on the wall clock, SDL input, OpenGL drawing.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/GameScenario.h"
#include "app/Headless.h"
#include "app/NumberArgs.h"
#include "app/Replays.h"
#include "app/StoreArgs.h"
#include "content/Content.h"
#include "engine/audio/sdl/SoundOutput.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/DataDir.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Light.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Text.h"
#include "engine/window/Window.h"
#include "game/controls/DrivingBot.h"
#include "game/flow/SCENES.h"

namespace app {

namespace {

int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "rutmark: %s\nusage: rutmark [--scene NAME] [--data-dir DIR] [--seed N] [--size WxH] [--bot] "
                 "[--scenario FILE]\n",
                 why.c_str());
    return 2;
}

// F12 keeps a picture of the frame in the data folder.
void SaveScreenshot(engine::GlRenderer& renderer, const std::string& dataDir) {
    // Without a picture there is nothing to save, and the key press passes silently.
    auto picture = renderer.ReadFrame();
    if (!picture) return;
    std::time_t now = std::time(nullptr);
    // The stamp is 15 characters and a terminating zero, such as 20300102-030405. It counts whole
    // seconds, so a second picture within the same second gets the same name and replaces the
    // first.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path dir = std::filesystem::path(dataDir) / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::path file = dir / (std::string("rutmark-") + stamp + ".png");
    auto png = picture->EncodeToPNG();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    if (out) engine::Debug::Log("screenshot saved to " + file.string());
    else engine::Debug::LogError("cannot write " + file.string());
}

// F9 keeps the session so far as a replay in the data folder.
void SaveDrive(content::RunRecording& recording) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string file = (std::filesystem::path(content::ReplaysDir()) / (std::string("drive-") + stamp + ".rmr")).string();
    // The recording is finished in a callback handed to AtFrameEnd, not here. The file name is
    // captured by value because this function's locals may be gone by then; the recording is
    // captured by reference and must still exist when the callback runs.
    recording.AtFrameEnd([&recording, file] {
        try {
            engine::WriteReplayFile(recording.Finish(), file);
            engine::Debug::Log("replay saved to " + file);
        } catch (const engine::ReplayError& e) {
            engine::Debug::LogError(std::string("the replay was not kept: ") + e.what());
        }
    });
}

}  // namespace

int RunWindow(const std::vector<std::string>& args) {
    std::string scene, dataDir, scenarioFile;
    std::uint32_t seed = 0;
    int width = 1280, height = 720;
    bool bot = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last matches none of the branches that test this,
        // and so ends in the "unknown option" message.
        bool hasValue = i + 1 < args.size();
        if (a == "--bot") {
            bot = true;
        } else if (a == "--scene" && hasValue) {
            scene = args[++i];
        } else if (a == "--data-dir" && hasValue) {
            dataDir = args[++i];
        } else if (a == "--scenario" && hasValue) {
            scenarioFile = args[++i];
        } else if (a == "--seed" && hasValue) {
            if (!ParseSeed(args[++i], seed)) return Usage("--seed needs a whole number, 0 to 4294967295");
        } else if (a == "--size" && hasValue) {
            if (!ParseSize(args[++i], width, height)) return Usage("--size needs WIDTHxHEIGHT (1 to 8192 each)");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }

    std::string why;
    // Asked before this function opens the store or registers content, so the headless run starts
    // with neither done here.
    if (!engine::Window::DisplayAvailable(&why)) {
        // Nobody could steer a game nobody sees: the bot drives.
        std::printf("rutmark: no display (%s); running the headless game with the driving bot instead\n",
                    why.c_str());
        std::fflush(stdout);
        std::vector<std::string> headless{"--headless"};
        // The garage has nothing for the bot to drive: a map, for a minute of game time.
        if (scene.empty() && scenarioFile.empty()) {
            scene = SCENES::MAP_02;
            headless.insert(headless.end(), {"--seconds", "60"});
        }
        if (!scene.empty()) headless.insert(headless.end(), {"--scene", scene});
        if (!dataDir.empty()) headless.insert(headless.end(), {"--data-dir", dataDir});
        // A seed of 0 is what the variable holds when no option was given, so it is not passed on.
        if (seed) headless.insert(headless.end(), {"--seed", std::to_string(seed)});
        // A scenario drives for itself; without one the bot does.
        if (!scenarioFile.empty()) headless.insert(headless.end(), {"--scenario", scenarioFile});
        if (bot || scenarioFile.empty()) headless.push_back("--bot");
        return RunHeadless(headless);
    }
    std::optional<engine::Scenario> scenario;
    if (!LoadGameScenario(scenarioFile, scenario)) return 2;

    // Also fills in dataDir when the option was absent; SaveScreenshot relies on that folder
    // later.
    if (!OpenGameData(dataDir)) return 2;
    content::RegisterContent();
    // The default has to be filled in before the check below, which would otherwise be asked about
    // an empty name.
    if (scene.empty()) scene = content::FirstScene();
    if (!engine::SceneManager::HasScene(scene)) return Usage("no scene named '" + scene + "'");

    int status = 0;
    try {
        // The order of these locals matters, as they are destroyed in reverse. The window comes
        // first because the renderer needs its OpenGL context from construction to destruction,
        // and because the engine takes its screen size from what the window really got, not from
        // what was asked for.
        engine::Window window({"Rutmark", width, height, true, false});
        engine::EngineOptions eo;
        eo.headless = false;
        eo.seed = seed;
        eo.screenWidth = window.width();
        eo.screenHeight = window.height();
        engine::Engine e(eo);
        engine::GlRenderer renderer;
        // Screenshots the game asks for are written from the frame just drawn.
        engine::ScreenCapture::SetFrameWriter(
            [&](const std::string& file, std::string& error) { return WriteFramePng(renderer, file, error); });
        // The frame writer refers to renderer. Declared after it, this guard is destroyed first
        // and takes the writer away while the renderer still exists, also when an exception leaves
        // the block.
        struct NoScreenAfter {
            ~NoScreenAfter() { engine::ScreenCapture::SetFrameWriter({}); }
        } noScreenAfter;
        engine::SoundOutput sound;
        engine::Debug::Log("OpenGL: " + window.GlRenderer());
        if (sound.available()) engine::Debug::Log(sound.status());
        // The session is recorded: F9 keeps it as a replay, and an event's best run keeps its own.
        content::RunRecording recording(e, scene);
        if (bot) DrivingBot::Spawn();
        // Stays 0 without a scenario, which the clean-up after the loop reads as nothing to
        // remove.
        int sink = 0;
        if (scenario) {
            sink = engine::Debug::AddSink(
                [&](engine::LogType, std::string_view line) { scenario->SeeLogLine(std::string(line)); });
            scenario->SetScreenshotTaker(
                [&](const std::string& shot, std::string& error) { return WriteFramePng(renderer, shot, error); });
        }
        // Comes after the scenario's log sink is in place, so lines logged during loading reach
        // the scenario too.
        e.LoadSceneAsync(scene, true);
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        auto started = last;
        // No count has been applied yet: -1 differs from 0, 1 or 2, so the first pass hands the
        // setting to the window.
        int vsync = -1;
        while (!e.quitRequested()) {
            // Input is gathered before the frame is stepped, so the game reacts to a key in the
            // same pass. False ends the session without another frame.
            if (!window.PumpEvents(engine::InputSystem::Current())) {
                e.Quit();
                break;
            }
            // The game's vertical-sync setting reaches the window as it changes.
            if (int v = engine::QualitySettings::vSyncCount(); v != vsync) {
                window.SetVSync(v);
                vsync = v;
            }
            // Scenario steps run before the frame, so their effect shows in it. A failed step ends
            // the game with exit code 1 and its reason on stdout.
            if (scenario && !scenario->RunDue(e)) {
                std::printf("%s\n", scenario->failure().c_str());
                status = 1;
                break;
            }
            auto now = Clock::now();
            // Measured from one pass to the next, so drawing, the buffer swap and the sleep below
            // all count as game time; at a steady 60 passes a second dt is about 0.0167.
            double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            e.Frame(dt);
            sound.Update();
            // The frame at the game's resolution (the drawable's own on a high-density screen when the
            // game keeps the window's), shown stretched over the window.
            int dw = window.drawableWidth(), dh = window.drawableHeight();
            // Take a 1280x720 window with a 2560x1440 drawable. While the game's screen is
            // 1280x720 the frame is drawn at 2560x1440; if the game sets 960x540 it is drawn at
            // 960x540, and Present enlarges it to 2560x1440.
            bool native = engine::Screen::width() == window.width() && engine::Screen::height() == window.height();
            renderer.DrawFrame(native ? dw : engine::Screen::width(), native ? dh : engine::Screen::height());
            renderer.Present(dw, dh);
            window.SwapBuffers();
            // Tested after drawing, so the picture is of the frame in which the key went down.
            if (engine::Input::GetKeyDown(engine::KeyCode::F12)) SaveScreenshot(renderer, dataDir);
            if (engine::Input::GetKeyDown(engine::KeyCode::F9)) SaveDrive(recording);
            engine::ScreenCapture::FrameDrawn();
            // Without vertical sync, keep to the target frame rate the game asked for.
            if (int fps = engine::Application::targetFrameRate(); fps > 0 && vsync == 0) {
                // Counted from the start of this pass, so the work done is part of the interval:
                // at 60 fps, after 10 ms of work, about 6.7 ms are slept. If the work took longer,
                // the time has passed and sleep_until returns at once; lost time is not made up
                // later, as the next pass starts from a new now.
                auto next = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                std::this_thread::sleep_until(next);
            }
        }
        if (sink) engine::Debug::RemoveSink(sink);
        double wall = std::chrono::duration<double>(Clock::now() - started).count();
        // An average over the whole loop, waiting included: 3600 frames in 60 s print as 60.0. The
        // test of wall keeps a loop that took no measurable time from dividing by zero.
        std::printf("rutmark: %lld frames in %.1f s (%.1f frames a second)\n", static_cast<long long>(e.clock.frameCount),
                    wall, wall > 0 ? double(e.clock.frameCount) / wall : 0.0);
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
    // The try block has ended, so the recording, renderer, engine and window are already gone when
    // the store closes; closed earlier, it would vanish while the game still runs. The three
    // errors caught above come through here as well, with status 2.
    engine::PlayerPrefs::Close();
    return status;
}

}  // namespace app

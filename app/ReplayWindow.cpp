// The replay player in a window: the replay plays on its own recorded frames (the simulated clock, so it
// runs as it ran) and is drawn with the game's cameras, as the player saw it; the viewer's keys and
// mouse never reach it. Space pauses, S cycles the speed (1x, 1/2, 1/4), Left and Right seek 5 s,
// a click on the bar seeks there, Escape or closing the window ends it. Seeking forward plays on
// without drawing; seeking back plays again from the start.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/GameScenario.h"
#include "app/Replays.h"
#include "content/replays/Replays.h"
#include "content/ui/Layouts.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Text.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "engine/window/Window.h"

namespace app {

namespace {

constexpr double kSeekStep = 5;
constexpr double kSpeeds[] = {1, 0.5, 0.25};
// The bar's track in the layout's virtual pixels (1280 x 720, bottom anchored).
constexpr float kTrackHalf = 600, kBarTop = 80;

// One playing of the replay from its start: the store it starts from, the engine, the player and the
// bar drawn over it.
struct Session {
    ReplayStore store;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::ReplayPlayer> player;
    std::unique_ptr<engine::GlRenderer> renderer;
    engine::UISprite* played = nullptr;
    engine::UILabel *state = nullptr, *speed = nullptr, *time = nullptr;
    double at = 0;  // game seconds played

    ~Session() {
        // The bar and the player go with the engine; the store is closed last.
        player.reset();
        renderer.reset();
        engine.reset();
    }
};

std::unique_ptr<Session> Start(const engine::Replay& r, int width, int height) {
    auto s = std::make_unique<Session>();
    if (!s->store.Open(r)) return nullptr;
    engine::EngineOptions eo;
    eo.headless = true;
    eo.seed = r.seed;
    eo.screenWidth = width;
    eo.screenHeight = height;
    s->engine = std::make_unique<engine::Engine>(eo);
    s->player = std::make_unique<engine::ReplayPlayer>(*s->engine, r);
    // The bar has a root of its own far from the game's, with a camera that draws it and takes no
    // touches: the replay's recorded touches must land where they landed.
    engine::GameObject* root = engine::CreateUIRoot("Replay Root");
    engine::DontDestroyOnLoad(root);
    root->transform()->SetPosition({100000, 0, 0});
    for (engine::UICamera* c : root->GetComponentsInChildren<engine::UICamera>(true)) engine::DestroyImmediate(c);
    engine::GameObject* bar = content::ui::BuildLayout("replay_player.json", root);
    s->played = engine::UIFind<engine::UISprite>(bar, "Played", "replay_player.json");
    s->state = engine::UIFind<engine::UILabel>(bar, "State", "replay_player.json");
    s->speed = engine::UIFind<engine::UILabel>(bar, "Speed", "replay_player.json");
    s->time = engine::UIFind<engine::UILabel>(bar, "Time", "replay_player.json");
    s->renderer = std::make_unique<engine::GlRenderer>();
    s->engine->LoadSceneAsync(r.firstScene, true);
    return s;
}

// Plays frames until `seconds` of the replay have passed (or it ends).
void PlayTo(Session& s, const engine::Replay& r, double seconds) {
    while (!s.player->done() && s.at + r.frames[s.player->played()] <= seconds + 1e-9) {
        s.at += r.frames[s.player->played()];
        s.player->PlayFrame();
    }
}

std::string Clock(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%04.1f", int(s) / 60, std::fmod(s, 60.0));
    return buf;
}

}  // namespace

int PlayInWindow(const engine::Replay& r, const std::string& file, const std::string& screenshot, double shotAt) {
    const double length = r.seconds();
    int status = 0;
    try {
        engine::Window window({"Rutmark replay: " + file, 1280, 720, true, !screenshot.empty()});
        engine::Debug::SetEcho(false);
        int sink = engine::Debug::AddSink([](engine::LogType type, std::string_view line) {
            if (type != engine::LogType::Log) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
        });
        std::unique_ptr<Session> s = Start(r, window.width(), window.height());
        if (!s) return 2;
        bool paused = !screenshot.empty(), matched = false;
        std::size_t speed = 0;
        double target = screenshot.empty() ? 0 : shotAt;
        auto seek = [&](double to) {
            to = std::clamp(to, 0.0, length);
            if (to + 1e-9 < s->at) {
                s.reset();
                s = Start(r, window.width(), window.height());
            }
            if (s) PlayTo(*s, r, to);
            target = to;
        };
        using Clock_ = std::chrono::steady_clock;
        auto last = Clock_::now();
        bool running = true;
        while (running && s) {
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {
                if (ev.type == SDL_QUIT) running = false;
                if (ev.type == SDL_KEYDOWN) {
                    switch (ev.key.keysym.sym) {
                        case SDLK_ESCAPE: running = false; break;
                        case SDLK_SPACE: paused = !paused; break;
                        case SDLK_s: speed = (speed + 1) % std::size(kSpeeds); break;
                        case SDLK_LEFT: seek(s->at - kSeekStep); break;
                        case SDLK_RIGHT: seek(s->at + kSeekStep); break;
                        default: break;
                    }
                }
                if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT) {
                    // The layout is 720 virtual pixels high, kept whole on the window.
                    const float k = float(window.height()) / 720;
                    if (float(window.height() - ev.button.y) <= kBarTop * k) {
                        const float x = (float(ev.button.x) - float(window.width()) / 2) / (kTrackHalf * k);
                        seek(length * std::clamp((x + 1) / 2, 0.0f, 1.0f));
                    }
                }
            }
            if (!s) break;
            const auto now = Clock_::now();
            const double wall = std::chrono::duration<double>(now - last).count();
            last = now;
            if (!paused) target = std::min(length, target + wall * kSpeeds[speed]);
            if (!screenshot.empty()) target = shotAt;
            PlayTo(*s, r, target);
            if (s->player->done() && !matched) {
                matched = true;
                const bool same = content::PhysicsStateHash() == r.physicsHash;
                std::printf("rutmark replay: played to its end; the state %s the recorded one\n",
                            same ? "matches" : "differs from");
            }
            s->played->SetFillAmount(length > 0 ? float(s->at / length) : 1);
            s->state->SetText(s->player->done() ? "Ended" : paused ? "Paused" : "Playing");
            s->speed->SetText(kSpeeds[speed] == 1 ? "1x" : kSpeeds[speed] == 0.5 ? "1/2x" : "1/4x");
            s->time->SetText(Clock(s->at) + " / " + Clock(length));
            // A frame of the game's own loop draws what its last played frame left.
            const int dw = window.drawableWidth(), dh = window.drawableHeight();
            s->renderer->DrawFrame(dw, dh);
            if (!screenshot.empty()) {
                std::string why;
                if (!WriteFramePng(*s->renderer, screenshot, why)) {
                    std::fprintf(stderr, "rutmark replay: %s\n", why.c_str());
                    status = 1;
                }
                break;
            }
            s->renderer->Present(dw, dh);
            window.SwapBuffers();
        }
        s.reset();
        engine::Debug::RemoveSink(sink);
    } catch (const engine::WindowError& ex) {
        std::fprintf(stderr, "rutmark replay: %s\n", ex.what());
        status = 2;
    } catch (const engine::GlError& ex) {
        std::fprintf(stderr, "rutmark replay: %s\n", ex.what());
        status = 2;
    } catch (const engine::FontError& ex) {
        std::fprintf(stderr, "rutmark replay: %s\n", ex.what());
        status = 2;
    }
    return status;
}

}  // namespace app

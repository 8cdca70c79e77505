/*
 * Holds the platform, data path, frame rate and screen settings in one process-wide state that
 * Application and Screen share through S(). The setters only store values for others to read; the
 * one call passed on is Quit, which goes to the current engine.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct AppState {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string dataPath = ".";
    int targetFrameRate = -1;
    std::string lastUrl;
    int width = 1280, height = 720;
    bool fullScreen = false;
};
// Built on first use, so static initialisers in other sources can call these functions too.
AppState& S() {
    static AppState s;
    return s;
}
}  // namespace

RuntimePlatform Application::platform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }
bool Application::isMobilePlatform() {
    return S().platform == RuntimePlatform::Android || S().platform == RuntimePlatform::IPhonePlayer;
}
bool Application::isEditor() {
    return S().platform == RuntimePlatform::LinuxEditor || S().platform == RuntimePlatform::WindowsEditor;
}
// Returns a reference to the stored string, so a later SetPersistentDataPath changes what the
// caller sees.
const std::string& Application::persistentDataPath() { return S().dataPath; }
void Application::SetPersistentDataPath(std::string path) { S().dataPath = std::move(path); }
std::string Application::version() { return "1.0.0"; }
std::string Application::identifier() { return "com.rutmark.offroad"; }
int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
void Application::Quit() {
    // With no current engine the request is dropped.
    if (auto* e = Engine::TryCurrent()) e->Quit();
}
void Application::OpenURL(const std::string& url) {
    S().lastUrl = url;
    Debug::Log("open url: " + url);
}
const std::string& Application::lastOpenedURL() { return S().lastUrl; }
Event<void()>& Application::lowMemory() {
    static Event<void()> e;
    return e;
}

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return 160.0f; }
bool Screen::fullScreen() { return S().fullScreen; }
void Screen::SetResolution(int w, int h, bool fullscreen) {
    // A bad size rejects the whole call, so the fullscreen flag keeps its value as well.
    if (w <= 0 || h <= 0) return;
    S().width = w;
    S().height = h;
    S().fullScreen = fullscreen;
}
Resolution Screen::currentResolution() { return {S().width, S().height, 60}; }
// Unlike SetResolution, this stores the size unchecked, zero included, and leaves the fullscreen
// flag alone.
void Screen::SetSize(int w, int h) {
    S().width = w;
    S().height = h;
}

}  // namespace engine

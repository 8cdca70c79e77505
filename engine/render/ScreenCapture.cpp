/*
 * Holds screenshot requests in one shared state until FrameDrawn passes each path to the installed
 * writer; a request made while there is no writer is refused with a warning, not kept.
 */
#include "engine/render/ScreenCapture.h"

#include <filesystem>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct State {
    ScreenCapture::FrameWriter writer;
    std::vector<std::string> waiting;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path) {
    if (!S().writer) {
        Debug::LogWarning("screenshot: no screen to capture for " + path);
        return;
    }
    std::filesystem::path file(path);
    // Resolved when asked for, so the data folder of this moment counts, not the one at the time
    // of drawing.
    if (file.is_relative()) file = std::filesystem::path(Application::persistentDataPath()) / file;
    S().waiting.push_back(file.string());
}

void ScreenCapture::SetFrameWriter(FrameWriter writer) {
    S().writer = std::move(writer);
    if (!S().writer) S().waiting.clear();
}

void ScreenCapture::FrameDrawn() {
    State& s = S();
    if (s.waiting.empty() || !s.writer) return;
    std::vector<std::string> files;
    // Emptied before any writing, so a request made from inside the writer waits for the next
    // frame and leaves this loop undisturbed.
    files.swap(s.waiting);
    for (const std::string& file : files) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        std::string why;
        if (s.writer(file, why))
            Debug::Log("screenshot saved to " + file);
        else
            Debug::LogError("screenshot: " + (why.empty() ? "cannot write " + file : why));
    }
}

std::size_t ScreenCapture::pending() { return S().waiting.size(); }

}  // namespace engine

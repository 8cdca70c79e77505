#pragma once
// Screenshots the game asks for: the next drawn frame written as a PNG file. Whatever draws the frames
// (the window) hands in how a drawn frame is written and says when one is drawn; headless there is no
// screen, and a request says so on the console instead.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class ScreenCapture {
  public:
    using FrameWriter = std::function<bool(const std::string& file, std::string& why)>;

    // A relative path is under the data folder; its folders are made.
    static void CaptureScreenshot(const std::string& path);
    // Empty: no screen.
    static void SetFrameWriter(FrameWriter writer);
    // Writes the waiting requests from the frame just drawn.
    static void FrameDrawn();
    static std::size_t pending();
};

}  // namespace engine

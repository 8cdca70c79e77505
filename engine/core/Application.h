#pragma once
// What the game asks of the running platform and its screen.
#include <string>

#include "engine/core/Event.h"

namespace engine {

enum class RuntimePlatform { LinuxPlayer, LinuxEditor, WindowsPlayer, WindowsEditor, Android, IPhonePlayer };

class Application {
public:
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform p);  // tests and the headless runner
    static bool isMobilePlatform();
    static bool isEditor();
    // Folder for files the game keeps (decal pictures); the runner sets it from --data-dir.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    static std::string version();
    static std::string identifier();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Asks the runner to stop after this frame.
    static void Quit();
    static void OpenURL(const std::string& url);
    static const std::string& lastOpenedURL();
    // The device is short of memory (the window raises it when the system says so; tests may too).
    static Event<void()>& lowMemory();
};

struct Resolution {
    int width = 0, height = 0, refreshRate = 60;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();
    static void SetResolution(int width, int height, bool fullscreen);
    static Resolution currentResolution();
    // The window (or the headless runner) reports its real size here.
    static void SetSize(int width, int height);
};

}  // namespace engine

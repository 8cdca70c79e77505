#pragma once
// The console: the engine's one diagnostic channel. Lines go to every registered sink (the headless
// transcript, the window's overlay, tests) and, unless muted, to standard error.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Log, Warning, Error, Exception };

class Debug {
public:
    using Sink = std::function<void(LogType, std::string_view)>;

    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(std::string_view message);
    static void Write(LogType type, std::string_view message);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Standard error echo; on by default.
    static void SetEcho(bool echo);
};

}  // namespace engine

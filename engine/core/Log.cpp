/*
 * Sends each message to standard error, when echo is on, and then to the registered sinks in the
 * order they were added. One mutex guards the sink list, the id counter and the echo flag, while
 * the output itself runs outside it.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Debug::Sink>> sinks;
    int nextId = 1;
    bool echo = true;
};
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogType t) {
    switch (t) {
        case LogType::Warning: return "warning: ";
        case LogType::Error: return "error: ";
        case LogType::Exception: return "exception: ";
        default: return "";
    }
}
}  // namespace

void Debug::Log(std::string_view m) { Write(LogType::Log, m); }
void Debug::LogWarning(std::string_view m) { Write(LogType::Warning, m); }
void Debug::LogError(std::string_view m) { Write(LogType::Error, m); }
void Debug::LogException(std::string_view m) { Write(LogType::Exception, m); }

void Debug::Write(LogType type, std::string_view message) {
    auto& s = State();
    // Copied under the lock and called after it is released, so a sink may itself log or add and
    // remove sinks without deadlock.
    std::vector<std::pair<int, Sink>> sinks;
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        sinks = s.sinks;
        echo = s.echo;
    }
    // A string_view need not end in a null character, hence the explicit length.
    if (echo) std::fprintf(stderr, "%s%.*s\n", Prefix(type), int(message.size()), message.data());
    for (auto& [id, sink] : sinks) sink(type, message);
}

int Debug::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.emplace_back(s.nextId, std::move(sink));
    // Ids only count up, so a removed sink's id is not handed out again.
    return s.nextId++;
}

void Debug::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void Debug::SetEcho(bool echo) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

}  // namespace engine

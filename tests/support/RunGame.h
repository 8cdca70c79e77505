#pragma once
// Runs the real rutmark executable, as a user would, and collects what it printed; or any other command
// of the shell (a peer program a test compares with).
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

struct GameRun {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;  // standard output, with standard error unless that is kept apart
    std::string err;  // standard error when it is kept apart
};

enum class Errors { WithOutput, Apart };

// Each word in single quotes for the shell, joined by spaces.
inline std::string ShellWords(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& w : words) {
        line += line.empty() ? "'" : " '";
        for (char c : w) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += "'";
    }
    return line;
}

// The last line of a program's output as JSON (discarded when it is none): the summaries end there.
inline nlohmann::json LastJsonLine(std::string out) {
    while (!out.empty() && out.back() == '\n') out.pop_back();
    const auto at = out.rfind('\n');
    return nlohmann::json::parse(at == std::string::npos ? out : out.substr(at + 1), nullptr, false);
}

inline GameRun RunCommand(std::string cmd, Errors errors = Errors::WithOutput) {
    GameRun r;
    TempDir dir;
    cmd = "{ " + cmd + "; }" + (errors == Errors::Apart ? " 2>" + ShellWords({dir.File("err")}) : " 2>&1");
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (errors == Errors::Apart) {
        std::ifstream in(dir.File("err"), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        r.err = s.str();
    }
    return r;
}

// `env` goes before the command ("NAME=value ..."), `args` after the executable.
inline GameRun RunRutmark(const std::string& args, const std::string& env = "", Errors errors = Errors::WithOutput) {
    return RunCommand(env + (env.empty() ? "" : " ") + std::string(RUTMARK_BINARY) + " " + args, errors);
}

}  // namespace testsupport

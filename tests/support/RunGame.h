#pragma once
// Runs the real rutmark executable, as a user would, and collects what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

struct GameRun {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;  // standard output and standard error together
};

// `env` goes before the command ("NAME=value ..."), `args` after the executable.
inline GameRun RunRutmark(const std::string& args, const std::string& env = "") {
    GameRun r;
    std::string cmd = env + (env.empty() ? "" : " ") + std::string(RUTMARK_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace testsupport

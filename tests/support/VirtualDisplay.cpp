/*
 * Starts one Xvfb server as a child process and points this process's environment at it. The
 * constructor searches PATH, forks, then waits on a pipe for the display number. Failures leave a
 * reason in error_ instead of throwing, and the destructor stops and reaps the child. Shared()
 * must run before a client reads DISPLAY.
 */
#include "support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace testsupport {

namespace {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string all = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::filesystem::path p = std::filesystem::path(all.substr(start, end - start)) / name;
        // Empty entries are skipped: in "/a::/b" the second has end equal to start.
        if (end > start && ::access(p.c_str(), X_OK) == 0) return p.string();
        start = end + 1;
    }
    return "";
}

}  // namespace

VirtualDisplay& VirtualDisplay::Shared() {
    // Built on the first call and destroyed at normal program exit, which stops the server.
    static VirtualDisplay d;
    return d;
}

VirtualDisplay::VirtualDisplay() {
    std::string xvfb = FindProgram("Xvfb");
    installed_ = !xvfb.empty();
    if (!installed_) {
        error_ = "Xvfb is not installed";
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "no pipe for Xvfb";
        return;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        error_ = "cannot start Xvfb";
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        ::close(fds[0]);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        // The write end stays open across exec, so this number is still valid in the server.
        std::string fd = std::to_string(fds[1]);
        // -displayfd makes the server choose a free display and write its number to the pipe.
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may arrive in pieces, so read up to the newline. With the parent's write end
    // closed, a child that exits early gives end of file here, not a full wait.
    while (number.find('\n') == std::string::npos) {
        if (::poll(&p, 1, 15000) <= 0) break;
        char buf[32];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, std::size_t(n));
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
        error_ = "Xvfb gave no display number within 15 s";
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        // Already reaped, so the destructor must not signal this pid again.
        pid_ = -1;
        return;
    }
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

}  // namespace testsupport

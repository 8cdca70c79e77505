/*
 * Starts the service as a child process with its standard output on a pipe and waits up to about
 * 20 seconds for the line that names its port. Get then talks to that port over a plain socket, a
 * new one for each call, and Stop ends the child and collects its status.
 */
#include "support/ServiceProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>

namespace testsupport {

ServiceProcess::ServiceProcess(const std::string& binary, const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv{binary, "--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        execv(binary.c_str(), cargs.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and buffered output
        // that the child copied from the test program.
        _exit(127);
    }
    // While the parent held this end open, read would never report the end of the output if the
    // child died early.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    // The first line names the address: "rutmark-service: listening on http://127.0.0.1:PORT, ...".
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out_, POLLIN, 0};
        // The short wait of 200 ms brings the loop back to check the deadline even when the child
        // stays silent.
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[256];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, std::size_t(n));
    }
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(R"(listening on http://127\.0\.0\.1:([0-9]+))"))) {
        // A constructor that throws gets no destructor call, so the child has to be stopped here.
        Stop();
        throw std::runtime_error("rutmark-service did not start: " + line);
    }
    port_ = std::stoi(m[1]);
}

ServiceProcess::~ServiceProcess() { Stop(); }

int ServiceProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marks the child as collected: the destructor's Stop after an explicit one returns -1 and
    // signals no process that has since taken over the pid.
    pid_ = -1;
    if (out_ >= 0) close(out_);
    out_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServiceProcess::Get(const std::string& path) const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (write(fd, req.data(), req.size()) == ssize_t(req.size())) {
            char buf[4096];
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) reply.append(buf, std::size_t(n));
        }
    }
    close(fd);
    auto body = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/1.1 200", 0) != 0 || body == std::string::npos) return {};
    return reply.substr(body + 4);
}

}  // namespace testsupport

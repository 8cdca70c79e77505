#pragma once
// Runs the real rutmark-service executable for a test: started on a free port of 127.0.0.1, its
// first line read for the port, stopped with SIGTERM at the end of scope.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class ServiceProcess {
  public:
    // Starts `binary --port 0 args...`; throws when it does not say where it listens.
    ServiceProcess(const std::string& binary, const std::vector<std::string>& args);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:port", the form a host setting takes.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    // GET of a path: the body, or empty on any failure.
    std::string Get(const std::string& path) const;
    // Stops the service and waits for it; its exit status (-1 when it did not exit normally).
    int Stop();

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
};

}  // namespace testsupport

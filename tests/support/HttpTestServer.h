#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the web requests. Each connection gets its own
// thread; a handler scripts the reply to each request (status, headers, body, a delay, raw bytes, a
// streamed body of any size). Every reply closes its connection. The server stops with its scope.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpRequestSeen {
    std::string method;
    std::string target;                          // path and query
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string reason;  // from the status when empty
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds delay{0};  // wait before sending anything
    std::string raw;                     // when set, sent as it stands instead of a formed reply
    std::size_t streamBytes = 0;         // when set, a body of this many 'x' bytes, sent in pieces
    bool announceLength = true;          // send Content-Length (else the body ends with the connection)

    static HttpReply Text(std::string body, int status = 200);
    static HttpReply Bytes(std::string body, std::string contentType);
    static HttpReply Redirect(std::string location, int status = 302);
};

class HttpTestServer {
  public:
    using Handler = std::function<HttpReply(const HttpRequestSeen&)>;

    explicit HttpTestServer(Handler handler);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:port", the form a host setting takes.
    std::string Host() const;
    std::string Url(const std::string& target) const;

    std::vector<HttpRequestSeen> Requests() const;
    std::size_t RequestCount() const;

  private:
    void AcceptLoop();
    void Serve(int fd);
    bool SleepUnlessStopped(std::chrono::milliseconds d);

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<std::thread> workers_;
    std::vector<int> open_;
    std::vector<HttpRequestSeen> seen_;
};

}  // namespace testsupport

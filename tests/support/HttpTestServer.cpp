/*
 * Accepts loopback connections on one thread and serves each on a thread of its own, which reads
 * one request, records it, asks the handler for a reply and sends that. The mutex guards the
 * worker list, the open sockets and the recorded requests, which tests read as copies. The
 * destructor raises stopping_, shuts the sockets down and joins the threads, so none of them
 * outlives the object.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// One send may take only part of the data, so the loop moves on by what was taken. MSG_NOSIGNAL
// turns a client that has gone away into a false result; without it SIGPIPE would end the whole
// test program.
bool SendAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t k = ::send(fd, data, n, MSG_NOSIGNAL);
        if (k <= 0) return false;
        data += k;
        n -= std::size_t(k);
    }
    return true;
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

HttpReply HttpReply::Text(std::string body, int status) {
    HttpReply r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "text/plain");
    r.body = std::move(body);
    return r;
}

HttpReply HttpReply::Bytes(std::string body, std::string contentType) {
    HttpReply r;
    r.headers.emplace_back("Content-Type", std::move(contentType));
    r.body = std::move(body);
    return r;
}

HttpReply HttpReply::Redirect(std::string location, int status) {
    HttpReply r;
    r.status = status;
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

HttpTestServer::HttpTestServer(Handler handler) : handler_(std::move(handler)) {
    // A proxy from the environment must not take the loopback requests.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) throw std::runtime_error("test server: no socket");
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, so tests can run side by side; getsockname below
    // reads back which it was.
    addr.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since the loop uses listen_ at once and a throw above must not leave a running
    // thread behind.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    stopping_ = true;
    stopped_.notify_all();
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    // The acceptor is joined before the workers are collected: after this no new one can be added
    // to workers_.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
        // The threads are moved out under the lock but joined without it, because each worker
        // takes the same mutex in done() and would otherwise wait forever.
        workers = std::move(workers_);
    }
    for (auto& w : workers) w.join();
}

std::string HttpTestServer::Host() const {
    return "127.0.0.1:" + std::to_string(port_);
}
std::string HttpTestServer::Url(const std::string& target) const {
    return "http://" + Host() + target;
}

std::vector<HttpRequestSeen> HttpTestServer::Requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

std::size_t HttpTestServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
}

void HttpTestServer::AcceptLoop() {
    while (!stopping_) {
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) {
            if (stopping_) return;
            continue;
        }
        std::lock_guard lock(mutex_);
        // The destructor may have set the flag while this connection was being accepted; it is
        // then closed unserved.
        if (stopping_) {
            ::close(fd);
            return;
        }
        open_.push_back(fd);
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

bool HttpTestServer::SleepUnlessStopped(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    // wait_for gives the predicate's value, so the result is true after the full delay and false
    // when the server stopped first.
    return !stopped_.wait_for(lock, d, [this] { return stopping_.load(); });
}

void HttpTestServer::Serve(int fd) {
    std::string in;
    char buf[8192];
    // Every way out of Serve goes through here. Leaving open_ and closing happen under one lock,
    // so the destructor cannot shut down a descriptor number that is already closed and perhaps in
    // use again.
    auto done = [&] {
        std::lock_guard lock(mutex_);
        std::erase(open_, fd);
        ::close(fd);
    };
    // Head.
    std::size_t headEnd;
    while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
        ssize_t k = ::recv(fd, buf, sizeof buf, 0);
        if (k <= 0 || in.size() > (1u << 20)) return done();
        in.append(buf, std::size_t(k));
    }
    HttpRequestSeen req;
    std::string head = in.substr(0, headEnd);
    std::size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    // The target lies between the first and the last space: "GET /a?b=1 HTTP/1.1" has them at 3
    // and 10, which gives the 6 characters "/a?b=1". A line with fewer than two spaces is dropped
    // without a reply.
    auto sp1 = first.find(' '), sp2 = first.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return done();
    req.method = first.substr(0, sp1);
    req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        std::size_t e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        if (auto c = line.find(':'); c != std::string::npos)
            req.headers[Lower(Trim(line.substr(0, c)))] = Trim(line.substr(c + 1));
        pos = e + 2;
    }
    // Body.
    std::size_t want = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end())
        want = std::size_t(std::strtoull(it->second.c_str(), nullptr, 10));
    // The reads for the head may already have brought in part of the body; only the rest is
    // awaited.
    req.body = in.substr(headEnd + 4);
    while (req.body.size() < want) {
        ssize_t k = ::recv(fd, buf, sizeof buf, 0);
        if (k <= 0) return done();
        req.body.append(buf, std::size_t(k));
    }
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so a handler that asks for RequestCount() finds its
        // own request included.
        seen_.push_back(req);
    }

    // Called on the worker thread without the lock: it may call Requests(), but for parallel
    // connections it runs concurrently and must guard its own state.
    HttpReply reply = handler_(req);
    if (reply.delay.count() > 0 && !SleepUnlessStopped(reply.delay)) return done();
    if (!reply.raw.empty()) {
        SendAll(fd, reply.raw.data(), reply.raw.size());
        return done();
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                      (reply.reason.empty() ? Reason(reply.status) : reply.reason) + "\r\n";
    for (auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
    std::size_t bodySize = reply.streamBytes ? reply.streamBytes : reply.body.size();
    if (reply.announceLength) out += "Content-Length: " + std::to_string(bodySize) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (!SendAll(fd, out.data(), out.size())) return done();
    if (reply.streamBytes) {
        std::string piece(64 * 1024, 'x');
        // Sends 150000 bytes, for example, as 65536, 65536 and 18928, so a large body never has to
        // be held in memory.
        for (std::size_t sent = 0; sent < reply.streamBytes && !stopping_;) {
            std::size_t n = std::min(piece.size(), reply.streamBytes - sent);
            if (!SendAll(fd, piece.data(), n)) break;
            sent += n;
        }
    } else {
        SendAll(fd, reply.body.data(), reply.body.size());
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read to the end before the socket goes.
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
    done();
}

}  // namespace testsupport

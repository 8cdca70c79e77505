/*
 * Maps HTTP requests onto the store and a folder of files. The constructor builds the writer and
 * the server and registers the routes; Bind must then succeed before Serve, or Start does both
 * with a thread of its own. Game posts are checked, stamped with the time and handed to the
 * writer, and the answer follows its outcome, while the summary and dashboard read the store
 * directly. Handlers run on pool threads and share the store, the writer and the options. An
 * exception from a handler is logged and answered with 500.
 */
#include "service/Service.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "service/Dashboard.h"

namespace service {

namespace {

constexpr std::size_t kMaxServedFile = 16u << 20;

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Reply(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

// Reads one of the served files; false when it is missing or too large to serve.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxServedFile) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool IsForm(const httplib::Request& req) {
    std::string type = req.get_header_value("Content-Type");
    // A prefix match lets a parameter such as "; charset=utf-8" follow.
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    // For " AB\r" b is 1 and the last kept index is 2, so the length is 2 - 1 + 1 = 2.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The rating offer is enabled for the location codes listed in vesko.txt, one a line; "*" enables it
// everywhere. Without the file it is off.
bool RatingOfferEnabled(const std::filesystem::path& files, const std::string& code) {
    std::string text;
    // The file is read at each request, so an edit counts without a restart.
    if (!ReadFile(files / "vesko.txt", text)) return false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        // An empty code would otherwise match a blank line; it can only match "*".
        if (line == "*" || (!code.empty() && line == code)) return true;
    }
    return false;
}

// The server takes route patterns as regular expressions, where a bare dot matches other
// characters too: "/init.aspx" becomes "/init\.aspx".
std::string Escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '.') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

Service::Service(std::unique_ptr<Store> store, ServiceOptions options)
    : store_(std::move(store)), options_(std::move(options)) {
    writer_ = std::make_unique<StoreWriter>(*store_, options_.writer);
    http_ = std::make_unique<httplib::Server>();
    Routes();
}

// Stop ends the serving thread first, so no handler is left using the members. The server goes
// before the writer its handlers call, and the store, which the writer was given by reference,
// goes last as a member.
Service::~Service() {
    Stop();
    http_.reset();
    writer_.reset();
}

void Service::Routes() {
    httplib::Server& s = *http_;
    int threads = options_.threads > 0 ? options_.threads : 1;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
    // A kept-alive connection holds a request thread: many requests may share one, but an idle one
    // lets go soon, so idle players cannot take every thread.
    s.set_keep_alive_max_count(100000);
    s.set_keep_alive_timeout(2);
    s.set_read_timeout(10);
    s.set_write_timeout(10);
    s.set_payload_max_length(kMaxFormBytes);
    s.set_tcp_nodelay(true);

    // Registered for the other of GET and POST on the known paths; without it the library would
    // answer 404.
    auto wrongMethod = [](const httplib::Request&, httplib::Response& res) { Reply(res, 405, "method not allowed"); };

    for (MessageKind kind : kAllKinds) {
        std::string path = KindPath(kind);
        s.Post(Escaped(path), [this, kind](const httplib::Request& req, httplib::Response& res) {
            if (!IsForm(req)) return Reply(res, 415, "expected an application/x-www-form-urlencoded form");
            ReadResult r = ReadMessage(kind, req.body);
            if (!r.message) return Reply(res, 400, r.error);
            r.message->receivedMs = NowMs();
            // The answer waits for Write to return, and 200 is given only for Stored.
            switch (writer_->Write(std::move(*r.message))) {
                case StoreWriter::Outcome::Stored: return Reply(res, 200, "OK");
                case StoreWriter::Outcome::Busy:
                    res.set_header("Retry-After", "1");
                    return Reply(res, 503, "busy");
                case StoreWriter::Outcome::Failed: return Reply(res, 503, "not stored");
            }
        });
        s.Get(Escaped(path), wrongMethod);
    }

    s.Post(R"(/vesko\.aspx)", [this](const httplib::Request& req, httplib::Response& res) {
        if (!IsForm(req)) return Reply(res, 415, "expected an application/x-www-form-urlencoded form");
        std::string why;
        auto values = ReadForm(req.body, RatingOfferFields(), &why);
        if (!values) return Reply(res, 400, why);
        Reply(res, 200, RatingOfferEnabled(options_.files, (*values)[0]) ? "ok" : "no");
    });
    s.Get(R"(/vesko\.aspx)", wrongMethod);

    // The handlers below capture a copy of this lambda, since the local itself ends with Routes.
    auto file = [this](const std::filesystem::path& rel, const char* type, httplib::Response& res) {
        std::string body;
        if (!ReadFile(options_.files / rel, body)) return Reply(res, 404, "not found");
        // The client must check back before reusing a copy, so a replaced file is noticed.
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::move(body), type);
    };
    s.Get(R"(/update\.txt)", [file](const httplib::Request&, httplib::Response& res) {
        file("update.txt", "text/plain; charset=utf-8", res);
    });
    // Only digits reach the file name, so nothing outside the folder can be asked for.
    s.Get(R"(/img/update/v([0-9]{1,9})\.jpg)", [file](const httplib::Request& req, httplib::Response& res) {
        file(std::filesystem::path("img") / "update" / ("v" + std::string(req.matches[1]) + ".jpg"), "image/jpeg",
             res);
    });
    s.Get(R"(/img/rts\.jpg)", [file](const httplib::Request&, httplib::Response& res) {
        file(std::filesystem::path("img") / "rts.jpg", "image/jpeg", res);
    });

    s.Get("/api/summary", [this](const httplib::Request&, httplib::Response& res) {
        Summary sum = store_->ReadSummary();
        nlohmann::ordered_json j;
        for (MessageKind k : kAllKinds) j[KindName(k)] = sum.kinds[KindName(k)];
        // Set up front so that a store without reports yields {} and not a missing key.
        j["reports"] = nlohmann::ordered_json::object();
        for (const auto& [code, n] : sum.reports) j["reports"][code] = n;
        // By default dump throws on text that is not UTF-8; replace writes a substitute character
        // instead.
        res.set_content(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
    });
    s.Get("/api/dashboard", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(DashboardJson(store_->ReadDashboard()), "application/json");
    });
    s.Get("/dashboard", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(DashboardPage(store_->ReadDashboard()), "text/html; charset=utf-8");
    });
    for (const char* path : {R"(/update\.txt)", R"(/img/update/v([0-9]{1,9})\.jpg)", R"(/img/rts\.jpg)",
                             "/api/summary", "/api/dashboard", "/dashboard"})
        s.Post(path, wrongMethod);

    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // This runs for error statuses set by Reply as well, so a body already there is kept.
        if (res.body.empty()) Reply(res, res.status, res.status == 404 ? "not found" : "refused");
    });
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string why = "internal error";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "rutmark-service: %s\n", why.c_str());
        Reply(res, 500, "internal error");
    });
}

int Service::Bind() {
    int listenFd = -1;
    // A callback given here replaces the library's default socket options, so SO_REUSEADDR has to
    // be set in it; that lets a restart bind while old connections are still closing.
    http_->set_socket_options([&listenFd](int fd) {
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenFd = fd;
    });
    port_ = options_.port == 0 ? http_->bind_to_any_port(options_.listen) : options_.port;
    if (options_.port != 0 && !http_->bind_to_port(options_.listen, options_.port)) port_ = -1;
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + options_.listen + ":" + std::to_string(options_.port));
    // The library listens with a backlog of 5; a burst of new connections needs a longer queue.
    if (listenFd >= 0) ::listen(listenFd, SOMAXCONN);
    return port_;
}

void Service::Serve() { http_->listen_after_bind(); }

int Service::Start() {
    int port = Bind();
    // Bind ran on the calling thread, so a failure reaches the caller and the port is known before
    // Start returns.
    thread_ = std::thread([this] { Serve(); });
    return port;
}

void Service::Stop() {
    if (http_) http_->stop();
    // A second Stop finds nothing to join. After Start, a call from a request handler would end up
    // waiting for that handler itself.
    if (thread_.joinable()) thread_.join();
}

}  // namespace service

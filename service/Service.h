#pragma once
// The game web service over HTTP: the game's telemetry posts (stored through the writer), its two
// notices and their pictures (files of a folder), the summary and dashboard for the maker. Unknown
// paths answer 404, a known path asked with the wrong method 405, a refused form 400, a store that
// cannot keep up or has failed 503.
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "service/Store.h"
#include "service/StoreWriter.h"

namespace httplib {
class Server;
}

namespace service {

struct ServiceOptions {
    std::string listen = "127.0.0.1";
    int port = 0;                // 0: any free port
    std::filesystem::path files; // update.txt, vesko.txt, img/update/v<N>.jpg, img/rts.jpg
    int threads = 64;            // request threads; a kept-alive connection holds one
    StoreWriter::Options writer;
};

class Service {
  public:
    Service(std::unique_ptr<Store> store, ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds the port; the port bound, or a thrown std::runtime_error.
    int Bind();
    // Serves on the calling thread until Stop.
    void Serve();
    // Bind, then serve on a thread of its own (tests).
    int Start();
    void Stop();

    int port() const { return port_; }
    Store& store() { return *store_; }

  private:
    void Routes();

    std::unique_ptr<Store> store_;
    ServiceOptions options_;
    std::unique_ptr<StoreWriter> writer_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace service

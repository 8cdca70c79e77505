// rutmark-service: the game web service.
//   rutmark-service --data DIR --port N [--listen ADDR] [--files DIR] [--threads N]
//                   [--store sqlite|postgres] [--postgres CONNINFO]
// The store is SQLite in DIR unless --store (or the environment's RUTMARK_SERVICE_STORE) says
// postgres; its connection string comes from --postgres or RUTMARK_SERVICE_POSTGRES, its password
// from libpq's own PGPASSWORD or password file.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "service/Service.h"

namespace {

// Gives back 2 so a caller can print and leave main in one return; 1 is kept for failures after
// the command line was accepted.
int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "rutmark-service: %s\n"
                 "usage: rutmark-service --data DIR --port N [--listen ADDR] [--files DIR] [--threads N]\n"
                 "                       [--store sqlite|postgres] [--postgres CONNINFO]\n",
                 why.c_str());
    return 2;
}

// The whole text must be a number within lo..hi: strtol stops at the x of "80x", so *end is not
// the terminator and the text is refused. A value too large for long comes back as the largest
// long, which is above the hi values used here. out is left alone on failure.
bool ParseInt(const std::string& s, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path data, files;
    service::ServiceOptions options;
    bool havePort = false;
    // An unset variable and an empty one both give "", which the checks below take as not given.
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    // Read before the arguments, so --store and --postgres overwrite the environment.
    std::string storeKind = env("RUTMARK_SERVICE_STORE"), conninfo = env("RUTMARK_SERVICE_POSTGRES");
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the option's value; false when the option is the last word.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--data") {
            if (!value(v)) return Usage("--data needs a folder");
            data = v;
        } else if (a == "--port") {
            if (!value(v) || !ParseInt(v, 0, 65535, options.port)) return Usage("--port needs a port number");
            // Port 0 is a valid choice, so the number alone cannot tell whether --port was given.
            havePort = true;
        } else if (a == "--listen") {
            if (!value(options.listen)) return Usage("--listen needs an address");
        } else if (a == "--files") {
            if (!value(v)) return Usage("--files needs a folder");
            files = v;
        } else if (a == "--threads") {
            if (!value(v) || !ParseInt(v, 1, 4096, options.threads)) return Usage("--threads needs a count");
        } else if (a == "--store") {
            if (!value(storeKind)) return Usage("--store needs sqlite or postgres");
        } else if (a == "--postgres") {
            if (!value(conninfo)) return Usage("--postgres needs a connection string");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }
    if (data.empty()) return Usage("--data is needed");
    if (!havePort) return Usage("--port is needed (0: any free port)");
    options.files = files.empty() ? data / "files" : files;
    if (storeKind.empty()) storeKind = "sqlite";
    if (storeKind != "sqlite" && storeKind != "postgres") return Usage("--store needs sqlite or postgres");
    if (storeKind == "postgres" && conninfo.empty())
        return Usage("the postgres store needs --postgres CONNINFO (or RUTMARK_SERVICE_POSTGRES)");

    // Stop on SIGINT or SIGTERM: the signals are taken by one thread, the others never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Done before the store, the service and the stopper exist, because new threads inherit the
    // mask. A thread with the signals unblocked could take SIGTERM by its default action and end
    // the process without Stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);

    try {
        std::error_code ec;
        std::filesystem::create_directories(data, ec);
        if (ec) throw std::runtime_error("cannot create " + data.string() + ": " + ec.message());
        auto store = storeKind == "postgres" ? service::OpenPostgresStore(conninfo)
                                             : service::OpenSqliteStore((data / "service.sqlite").string());
        // Asked for now, since the store is moved into the service on the next line.
        std::string described = store->Describe();
        service::Service svc(std::move(store), options);
        int port = svc.Bind();
        std::printf("rutmark-service: listening on http://%s:%d, store %s, files %s\n", options.listen.c_str(), port,
                    described.c_str(), options.files.string().c_str());
        // Stdout to a pipe or file is buffered, and whoever waits for this line would otherwise
        // not see it while Serve runs.
        std::fflush(stdout);
        std::thread stopper([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            svc.Stop();
        });
        svc.Serve();
        // Serve also returns when the listening socket fails; wake the stopper either way.
        pthread_kill(stopper.native_handle(), SIGTERM);
        // The thread uses svc and stopSignals by reference, so it must end before they go.
        stopper.join();
        std::printf("rutmark-service: stopped\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rutmark-service: %s\n", e.what());
        return 1;
    }
    return 0;
}

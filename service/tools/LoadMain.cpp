// rutmark-service-load: sends a bounded burst of telemetry posts to a service on this machine and
// reports requests per second and latency.
//   rutmark-service-load --port N [--host 127.0.0.1] [--requests 20000] [--connections 64]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "service/LoadGen.h"

int main(int argc, char** argv) {
    service::LoadOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "rutmark-service-load: %s needs a value\n", a.c_str());
            return 2;
        }
        std::string v = argv[++i];
        if (a == "--port")
            o.port = std::atoi(v.c_str());
        else if (a == "--host")
            o.host = v;
        else if (a == "--requests")
            o.requests = std::atoi(v.c_str());
        else if (a == "--connections")
            o.connections = std::atoi(v.c_str());
        else {
            std::fprintf(stderr, "rutmark-service-load: unknown option '%s'\n", a.c_str());
            return 2;
        }
    }
    // The load only ever goes to this machine.
    if (o.host != "127.0.0.1" && o.host != "localhost" && o.host != "::1") {
        std::fprintf(stderr, "rutmark-service-load: only loopback hosts are loaded\n");
        return 2;
    }
    if (o.port <= 0 || o.port > 65535 || o.requests <= 0 || o.requests > 1000000 || o.connections <= 0 ||
        o.connections > 1024) {
        std::fprintf(stderr,
                     "usage: rutmark-service-load --port N [--host 127.0.0.1] [--requests 1..1000000] "
                     "[--connections 1..1024]\n");
        return 2;
    }
    service::LoadResult r = service::RunLoad(o);
    std::printf("%s\n", service::Describe(o, r).c_str());
    return r.failed == 0 ? 0 : 1;
}

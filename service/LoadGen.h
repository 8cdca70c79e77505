#pragma once
// A load generator for the service: a fixed number of telemetry posts (all five kinds in turn) over a
// fixed number of kept-alive connections, each message marked with an install identifier of its own
// so the store can be checked for every acknowledged message, once.
#include <string>
#include <vector>

namespace service {

struct LoadOptions {
    std::string host = "127.0.0.1";
    int port = 0;
    int requests = 20000;
    int connections = 64;
    std::string tag = "load";  // identifiers are tag-<connection>-<n>; letters and digits only
};

struct LoadResult {
    std::vector<std::string> acknowledged;  // identifiers of the messages answered 200
    long long refused = 0;                  // answered, but not 200
    long long failed = 0;                   // no answer (connection or time-out)
    double seconds = 0;
    double requestsPerSecond = 0;
    double p50Ms = 0, p99Ms = 0, maxMs = 0;  // latency of the answered requests
};

LoadResult RunLoad(const LoadOptions& options);
std::string Describe(const LoadOptions& options, const LoadResult& result);

}  // namespace service

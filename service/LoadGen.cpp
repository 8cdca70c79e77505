/*
 * Measures a service by posting forms from several threads and summing up what came back. RunLoad
 * splits the requests over the connections, and each thread keeps its own lists and counters until
 * its last post, then merges them into the shared result under a mutex. After all threads have
 * joined, the latencies are sorted and the rate and percentiles taken from them. Describe puts the
 * outcome on one line.
 */
#include "service/LoadGen.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "service/Message.h"

namespace service {

namespace {

// The form of message n, marked with its identifier (tag, digits and '-': nothing to escape).
std::string FormFor(MessageKind kind, const std::string& id, int n) {
    // Each form gives exactly the fields KindFields lists for its kind, since ReadForm refuses
    // missing and unknown ones.
    switch (kind) {
        case MessageKind::Init: return "LCODE=TR&SCENE_NAME=Startup&UGUID=" + id + "&RPLATFORM=ANDROID";
        case MessageKind::GameSession: return "UGUID=" + id + "&RPLATFORM=ANDROID&LCODE=TR";
        case MessageKind::Live: return "SCENE_NAME=Map_02&UGUID=" + id;
        case MessageKind::Step: return "UGUID=" + id + "&STEP_DETAIL=load+step&STEP_NO=" + std::to_string(n + 1);
        case MessageKind::Report: return "UGUID=" + id + "&REPORT_CODE=LOMAP&REPORT_STR=Map_02&RPLATFORM=ANDROID";
    }
    return {};
}

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    // Rounds to the nearest rank: of 5 values, p 0.99 gives 3.96 + 0.5, cut to index 4, and p 0.5
    // gives index 2.
    std::size_t i = std::size_t(p * double(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

LoadResult RunLoad(const LoadOptions& o) {
    LoadResult result;
    std::mutex mutex;
    std::vector<double> latencies;
    latencies.reserve(std::size_t(std::max(0, o.requests)));
    // At least one, as the count below divides by it.
    int connections = std::max(1, o.connections);
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        // Spreads the remainder over the first threads: 10 requests on 4 connections become 3, 3,
        // 2 and 2.
        int count = o.requests / connections + (c < o.requests % connections ? 1 : 0);
        // The index and count are captured by value because they change or go out of scope while
        // the thread runs; the rest is captured by reference and outlives the threads through the
        // join below.
        threads.emplace_back([&, c, count] {
            httplib::Client client(o.host, o.port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_connection_timeout(5);
            client.set_read_timeout(30);
            std::vector<std::string> acked;
            std::vector<double> times;
            long long refused = 0, failed = 0;
            for (int n = 0; n < count; ++n) {
                MessageKind kind = kAllKinds[std::size_t(n) % kAllKinds.size()];
                // Unique within a run by connection and number; a second run with the same tag
                // repeats the identifiers.
                std::string id = o.tag + "-" + std::to_string(c) + "-" + std::to_string(n);
                std::string body = FormFor(kind, id, n);
                auto t0 = std::chrono::steady_clock::now();
                auto res = client.Post(KindPath(kind).c_str(), body, "application/x-www-form-urlencoded");
                double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                // No answer arrived, so the time is left out of the latencies.
                if (!res) {
                    ++failed;
                    continue;
                }
                times.push_back(ms);
                if (res->status == 200)
                    acked.push_back(std::move(id));
                else
                    ++refused;
            }
            // Taken once per thread, after its posts, so threads never wait for each other between
            // requests.
            std::lock_guard lock(mutex);
            result.acknowledged.insert(result.acknowledged.end(), acked.begin(), acked.end());
            latencies.insert(latencies.end(), times.begin(), times.end());
            result.refused += refused;
            result.failed += failed;
        });
    }
    for (auto& t : threads) t.join();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Percentile and the maximum both rely on this order.
    std::sort(latencies.begin(), latencies.end());
    // Counts answered requests, refused ones included.
    result.requestsPerSecond = result.seconds > 0 ? double(latencies.size()) / result.seconds : 0;
    result.p50Ms = Percentile(latencies, 0.50);
    result.p99Ms = Percentile(latencies, 0.99);
    result.maxMs = latencies.empty() ? 0 : latencies.back();
    return result;
}

std::string Describe(const LoadOptions& o, const LoadResult& r) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%d requests from %d connections: %zu acknowledged, %lld refused, %lld failed in %.2f s: "
                  "%.0f requests/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms",
                  o.requests, o.connections, r.acknowledged.size(), r.refused, r.failed, r.seconds,
                  r.requestsPerSecond, r.p50Ms, r.p99Ms, r.maxMs);
    return buf;
}

}  // namespace service

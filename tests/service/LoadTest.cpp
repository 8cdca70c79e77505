// A flood on 127.0.0.1: every message the service acknowledged is in the store, exactly once, and
// nothing it turned away is.
#include <gtest/gtest.h>

#include <map>

#include "service/LoadGen.h"
#include "service/Service.h"
#include "service/Backends.h"

using namespace service;

namespace {

// The maker belongs to one test instance, so the store starts empty and each message found in it
// comes from that test's own load.
class ServiceFlood : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override { SKIP_UNLESS_AVAILABLE(maker); }
    // Runs the load and checks the store against what was acknowledged.
    LoadResult Flood(ServiceOptions options, LoadOptions load) {
        Service svc(maker.Make(), options);
        // The port is known only once the service has started, so it is filled in here and callers
        // leave it unset.
        load.port = svc.Start();
        LoadResult r = RunLoad(load);
        std::printf("[ %s ] %s\n", GetParam().c_str(), Describe(load, r).c_str());
        // Stopped before the store is read, so no request is still adding to it; the service
        // object stays alive because it gives access to the store.
        svc.Stop();

        // Counts over all kinds by install identifier, which serves here as the identity of a
        // single message.
        std::map<std::string, int> stored;
        for (MessageKind k : kAllKinds)
            for (const Message& m : svc.store().ReadMessages(k)) ++stored[m.uguid];
        std::size_t twice = 0, missing = 0;
        for (const std::string& id : r.acknowledged) {
            auto it = stored.find(id);
            if (it == stored.end())
                ++missing;
            else if (it->second != 1)
                ++twice;
        }
        EXPECT_EQ(missing, 0u);
        EXPECT_EQ(twice, 0u);
        // With nothing missing and nothing stored twice, equal sizes rule out extras: 3
        // acknowledged but 4 stored identifiers would mean one message was kept without being
        // acknowledged.
        EXPECT_EQ(stored.size(), r.acknowledged.size()) << "messages stored that were not acknowledged";
        EXPECT_EQ(r.failed, 0);
        return r;
    }

    servicetest::StoreMaker maker{GetParam()};
};

TEST_P(ServiceFlood, StoresEveryAcknowledgedMessageOnce) {
    ServiceOptions o;
    LoadOptions load;
    load.requests = 20000;
    load.connections = 64;
    LoadResult r = Flood(o, load);
    EXPECT_EQ(r.acknowledged.size(), 20000u);
    EXPECT_EQ(r.refused, 0);
}

TEST_P(ServiceFlood, TurnsAwayWhatItCannotQueueAndStoresOnlyTheRest) {
    ServiceOptions o;
    // A queue of two messages written one at a time is far slower than 32 connections, so refusals
    // are expected.
    o.writer.maxQueued = 2;
    o.writer.maxBatch = 1;
    LoadOptions load;
    load.requests = 3000;
    load.connections = 32;
    LoadResult r = Flood(o, load);
    EXPECT_GT(r.refused, 0);
    EXPECT_GT(r.acknowledged.size(), 0u);
    // Every request ends as either acknowledged or refused; none may vanish without an answer.
    EXPECT_EQ(r.acknowledged.size() + std::size_t(r.refused), 3000u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceFlood, testing::ValuesIn(servicetest::Backends()),
                         servicetest::BackendName);

}  // namespace

/*
 * Checks that the listed store backends keep messages as sent and derive the same figures from
 * them. Small helpers build the messages, a StoreMaker chosen by the test parameter opens the
 * store, and the tests pass batches to Append and compare what ReadMessages, ReadSummary and
 * ReadDashboard give back. Dashboard lists are compared row by row in order, so a backend that
 * groups or sorts differently fails here.
 */
#include <gtest/gtest.h>

#include "service/Store.h"
#include "service/Backends.h"

using namespace service;
using servicetest::StoreMaker;

namespace {

constexpr std::int64_t kDay = 86400000;
constexpr std::int64_t kDec24 = 1798070400000;  // 2026-12-24 00:00 UTC

Message Init(std::string uguid, std::int64_t at) {
    Message m;
    m.kind = MessageKind::Init;
    m.receivedMs = at;
    m.lcode = "TR";
    m.sceneName = "Startup";
    m.uguid = std::move(uguid);
    m.platform = "ANDROID";
    return m;
}

Message Session(std::string uguid, std::int64_t at) {
    Message m;
    m.kind = MessageKind::GameSession;
    m.receivedMs = at;
    m.uguid = std::move(uguid);
    m.platform = "ANDROID";
    m.lcode = "TR";
    return m;
}

Message Live(std::string scene) {
    Message m;
    m.kind = MessageKind::Live;
    m.receivedMs = kDec24;
    m.sceneName = std::move(scene);
    m.uguid = "u1";
    return m;
}

Message Report(std::string code, std::string text) {
    Message m;
    m.kind = MessageKind::Report;
    m.receivedMs = kDec24;
    m.uguid = "u1";
    m.reportCode = std::move(code);
    m.reportStr = std::move(text);
    m.platform = "ANDROID";
    return m;
}

class ServiceStore : public testing::TestWithParam<std::string> {
  protected:
    // GoogleTest leaves out the test body when SetUp skips, so the check has to stand here and not
    // in a helper the body calls.
    void SetUp() override { SKIP_UNLESS_AVAILABLE(maker); }
    StoreMaker maker{GetParam()};
};

TEST_P(ServiceStore, KeepsEveryFieldOfEachKindAsSent) {
    auto store = maker.Make();
    Message step;
    step.kind = MessageKind::Step;
    step.receivedMs = kDec24 + 5;
    step.uguid = "u1";
    // Quotes and SQL text must come back as plain data; a store that pasted values into a
    // statement would break on this one.
    step.stepDetail = "'); DROP TABLE messages; --";
    // 2^53 + 1, the first whole number a double cannot hold: passed through a double it would come
    // back as 9007199254740992.
    step.stepNo = 9007199254740993;
    std::vector<Message> batch{Init("u1", kDec24), Session("u1", kDec24 + 1), Live("Map_02"),
                               Report("BUYCAR", "Jeep \"Grand\" Cherokee ü"), step};
    store->Append(batch);
    for (const Message& sent : batch) {
        auto back = store->ReadMessages(sent.kind);
        ASSERT_EQ(back.size(), 1u) << KindName(sent.kind);
        EXPECT_EQ(back[0], sent) << KindName(sent.kind);
    }
}

TEST_P(ServiceStore, SummaryCountsKindsAndReportCodes) {
    auto store = maker.Make();
    Summary empty = store->ReadSummary();
    for (MessageKind k : kAllKinds) EXPECT_EQ(empty.kinds[KindName(k)], 0) << KindName(k);
    EXPECT_TRUE(empty.reports.empty());

    store->Append(std::vector<Message>{Init("u1", kDec24), Init("u2", kDec24), Live("Main"), Live("Map_02"),
                                       Live("Map_02"), Report("LOMAP", "Map_02"), Report("LOMAP", "Mud_Valley"),
                                       Report("BUYCAR", "Lada_Niva_1990")});
    Summary s = store->ReadSummary();
    EXPECT_EQ(s.kinds["init"], 2);
    EXPECT_EQ(s.kinds["gamesession"], 0);
    EXPECT_EQ(s.kinds["live"], 3);
    EXPECT_EQ(s.kinds["step"], 0);
    EXPECT_EQ(s.kinds["sreport"], 3);
    // Reports are counted by code, not by text: the two LOMAP reports name different maps and
    // still make 2.
    EXPECT_EQ(s.reports, (std::map<std::string, long long>{{"BUYCAR", 1}, {"LOMAP", 2}}));
}

TEST_P(ServiceStore, DashboardFiguresGroupByInstallDaySceneAndReport) {
    auto store = maker.Make();
    std::vector<Message> batch{Init("u1", kDec24), Init("u1", kDec24 + kDay), Init("u2", kDec24), Init("", kDec24),
                               Session("u1", kDec24 + 1), Session("u2", kDec24 + kDay - 1),
                               Session("u1", kDec24 + kDay), Session("u1", kDec24 + 3 * kDay + 7)};
    for (auto scene : {"Main", "Map_02", "Main", "Mud_Valley", "Main"}) batch.push_back(Live(scene));
    for (auto map : {"Map_02", "Map_02", "Mud_Valley"}) batch.push_back(Report("LOMAP", map));
    batch.push_back(Report("BUYCAR", "Jeep_Grand_Cherokee_1998"));
    for (auto mode : {"RACING", "HILLCLIMBING", "RACING"}) batch.push_back(Report("ENDEVNT", mode));
    batch.push_back(Report("OTHER", "ignored"));
    store->Append(batch);

    DashboardFigures f = store->ReadDashboard();
    using V = std::vector<NamedCount>;
    // u1 installs twice and one init has an empty uguid, so four inits make 2 installs.
    EXPECT_EQ(f.installs, 2);
    // Days change at UTC midnight: kDec24 + kDay - 1 still counts for the 24th, one millisecond
    // later for the 25th. The 26th had no session and gets no row.
    EXPECT_EQ(f.sessionsPerDay, (V{{"2026-12-24", 2}, {"2026-12-25", 1}, {"2026-12-27", 1}}));
    EXPECT_EQ(f.scenes, (V{{"Main", 3}, {"Map_02", 1}, {"Mud_Valley", 1}}));
    EXPECT_EQ(f.maps, (V{{"Map_02", 2}, {"Mud_Valley", 1}}));
    EXPECT_EQ(f.cars, (V{{"Jeep_Grand_Cherokee_1998", 1}}));
    // The higher count leads: RACING comes first although HILLCLIMBING sorts before it by name.
    EXPECT_EQ(f.events, (V{{"RACING", 2}, {"HILLCLIMBING", 1}}));
}

TEST_P(ServiceStore, DashboardListsAreBounded) {
    auto store = maker.Make();
    std::vector<Message> batch;
    for (int i = 0; i < kDashboardRows + 10; ++i) {
        batch.push_back(Live("Scene_" + std::to_string(1000 + i)));
        // kDay is 64 bits wide, which makes the product so too; in an int it would overflow from i
        // = 25 on.
        batch.push_back(Session("u", kDec24 + i * kDay));
    }
    store->Append(batch);
    DashboardFigures f = store->ReadDashboard();
    ASSERT_EQ(f.scenes.size(), std::size_t(kDashboardRows));
    ASSERT_EQ(f.sessionsPerDay.size(), std::size_t(kDashboardRows));
    // The newest days are shown, oldest of them first.
    EXPECT_EQ(f.sessionsPerDay.front().name, "2027-01-03");
    // The ten oldest days fall away: kDec24 plus 10 days is 2027-01-03, and 60 rows from there end
    // on 2027-03-03. Both dates hold only while kDashboardRows is 60.
    EXPECT_EQ(f.sessionsPerDay.back().name, "2027-03-03");
}

// Reads stand between the appends on purpose: a figure cached at n = 1 and not refreshed would
// fail at n = 2.
TEST_P(ServiceStore, EveryReadSeesEveryBatchStoredBeforeIt) {
    auto store = maker.Make();
    for (int n = 1; n <= 3; ++n) {
        store->Append(std::vector<Message>{Init("u" + std::to_string(n), kDec24), Live("Main")});
        EXPECT_EQ(store->ReadDashboard().installs, n);
        EXPECT_EQ(store->ReadSummary().kinds["init"], n);
        EXPECT_EQ(store->ReadMessages(MessageKind::Live).size(), std::size_t(n));
        EXPECT_EQ(store->ReadDashboard().scenes, (std::vector<NamedCount>{{"Main", n}}));
    }
}

TEST_P(ServiceStore, ReopenedStoreStillHoldsWhatWasStored) {
    {
        auto store = maker.Make();
        store->Append(std::vector<Message>{Init("u1", kDec24)});
    }
    // The inner scope has destroyed the first store, so the init can only come from what its
    // backend kept.
    auto again = maker.Make();
    EXPECT_EQ(again->ReadSummary().kinds["init"], 1);
}

TEST_P(ServiceStore, ABatchCutOffFromTheServerIsNotStoredAndTheNextOneIs) {
    if (GetParam() != "postgres") GTEST_SKIP() << "only a server connection can be cut";
    auto store = maker.Make();
    store->Append(std::vector<Message>{Init("before", kDec24)});
    maker.CutConnections();
    // The cut shows at the next Append, which must throw and leave nothing behind; the one after
    // it must work on the same store object, without a reopen.
    EXPECT_THROW(store->Append(std::vector<Message>{Init("lost", kDec24)}), StoreError);
    store->Append(std::vector<Message>{Init("after", kDec24)});
    std::vector<std::string> kept;
    for (const Message& m : store->ReadMessages(MessageKind::Init)) kept.push_back(m.uguid);
    EXPECT_EQ(kept, (std::vector<std::string>{"before", "after"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceStore, testing::ValuesIn(servicetest::Backends()),
                         servicetest::BackendName);

}  // namespace

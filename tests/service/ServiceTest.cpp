/*
 * Runs the service on a local port and talks to it over HTTP, once for each storage backend. Each
 * test gets its own store and its own folder of served files, and the fixture starts the service
 * before the client, which needs the port. Tests post forms or fetch files, then check the replies
 * together with the summary or the messages read straight from the store.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "service/Service.h"
#include "service/Backends.h"

using namespace service;
using servicetest::StoreMaker;

namespace {

// Makes the missing parent folders first. Binary mode keeps the bytes as given, and the stream is
// a temporary that closes at the end of its statement, so the file is complete before the next
// request asks for it.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Members are destroyed in reverse order: client, service, files folder, maker. The service is
// thus gone before the folder it serves and the storage it writes to are removed.
class ServiceEndpoints : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        SKIP_UNLESS_AVAILABLE(maker);
        ServiceOptions o;
        o.files = files.Path();
        o.threads = 8;
        svc = std::make_unique<Service>(maker.Make(), o);
        int port = svc->Start();
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void TearDown() override {
        // TearDown also runs after SetUp has skipped the test, and then no service was made.
        if (svc) svc->Stop();
    }

    httplib::Result Post(const std::string& path, const std::string& body,
                         const char* type = "application/x-www-form-urlencoded") {
        return client->Post(path.c_str(), body, type);
    }
    // Asks the running service afresh on each call, so it shows the counts at that moment.
    nlohmann::json Summary() {
        auto r = client->Get("/api/summary");
        EXPECT_TRUE(r);
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
        return nlohmann::json::parse(r->body);
    }

    StoreMaker maker{GetParam()};
    testsupport::TempDir files;
    std::unique_ptr<Service> svc;
    std::unique_ptr<httplib::Client> client;
};

TEST_P(ServiceEndpoints, StoresEachPostedKindWithItsTime) {
    struct Sent {
        std::string path, body;
    };
    const Sent posts[] = {
        {"/init.aspx", "LCODE=TR&SCENE_NAME=Startup&UGUID=u1&RPLATFORM=ANDROID"},
        {"/gamesession.aspx", "UGUID=u1&RPLATFORM=ANDROID&LCODE=TR"},
        {"/live.aspx", "SCENE_NAME=Main&UGUID=u1"},
        {"/step.aspx", "UGUID=u1&STEP_DETAIL=first+gate&STEP_NO=3"},
        {"/sreport.aspx", "UGUID=u1&REPORT_CODE=LOMAP&REPORT_STR=Map_02&RPLATFORM=ANDROID"},
    };
    // The two readings bracket all the posts. They use the wall clock, since the stored time is
    // compared as milliseconds since the epoch.
    auto before = std::chrono::system_clock::now();
    for (const Sent& p : posts) {
        auto r = Post(p.path, p.body);
        ASSERT_TRUE(r) << p.path;
        EXPECT_EQ(r->status, 200) << p.path << ": " << r->body;
    }
    auto after = std::chrono::system_clock::now();
    // Truncates to whole milliseconds so the bounds have the precision of the stored time: a start
    // at 1000.7 ms becomes 1000, and a message stamped 1000 in that same millisecond still passes.
    auto ms = [](auto t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    };
    nlohmann::json s = Summary();
    for (const char* kind : {"init", "gamesession", "live", "step", "sreport"}) EXPECT_EQ(s[kind], 1) << kind;
    EXPECT_EQ(s["reports"], nlohmann::json({{"LOMAP", 1}}));
    // Read from the store itself, as the summary gives only counts and not the fields or the time.
    auto steps = svc->store().ReadMessages(MessageKind::Step);
    ASSERT_EQ(steps.size(), 1u);
    // The plus in the posted form stands for a space.
    EXPECT_EQ(steps[0].stepDetail, "first gate");
    EXPECT_EQ(steps[0].stepNo, 3);
    EXPECT_GE(steps[0].receivedMs, ms(before));
    EXPECT_LE(steps[0].receivedMs, ms(after));
}

TEST_P(ServiceEndpoints, RefusesWhatIsNotTheGamesAndStoresNothingOfIt) {
    struct Case {
        std::string method, path, body, type;
        int status;
    };
    const std::string form = "application/x-www-form-urlencoded";
    // Wrong fields give 400, another content type 415 and an oversized body 413. A known path with
    // the wrong method gives 405, while an unknown path gives 404; paths are case-sensitive, so
    // /Live.aspx is unknown. The picture paths with dots and slashes, escaped or plain, must not
    // lead out of the picture folder.
    const Case cases[] = {
        {"POST", "/live.aspx", "SCENE_NAME=Main", form, 400},
        {"POST", "/live.aspx", "SCENE_NAME=Main&UGUID=u&DROP=1", form, 400},
        {"POST", "/live.aspx", "SCENE_NAME=Main&UGUID=u", "text/plain", 415},
        {"POST", "/live.aspx", "SCENE_NAME=" + std::string(20000, 'x') + "&UGUID=u", form, 413},
        {"GET", "/live.aspx", "", "", 405},
        {"POST", "/update.txt", "x=1", form, 405},
        {"GET", "/nothing.aspx", "", "", 404},
        {"POST", "/Live.aspx", "SCENE_NAME=Main&UGUID=u", form, 404},
        {"GET", "/img/update/v..%2F..%2Fservice.sqlite.jpg", "", "", 404},
        {"GET", "/img/update/v1.jpg/../../x", "", "", 404},
        {"GET", "/", "", "", 404},
    };
    for (const Case& c : cases) {
        auto r = c.method == "GET" ? client->Get(c.path.c_str()) : Post(c.path, c.body, c.type.c_str());
        ASSERT_TRUE(r) << c.method << " " << c.path.substr(0, 60);
        EXPECT_EQ(r->status, c.status) << c.method << " " << c.path.substr(0, 60) << ": " << r->body;
    }
    // Some of the refused posts carried a well-formed live message and failed only on type or
    // path, so zero counts show that a refusal comes before anything is stored.
    nlohmann::json s = Summary();
    for (const char* kind : {"init", "gamesession", "live", "step", "sreport"}) EXPECT_EQ(s[kind], 0) << kind;
}

TEST_P(ServiceEndpoints, ServesTheNoticesAndPicturesOfItsFolder) {
    // The blanks around the number are deliberate: the reply below must be the file's bytes, not a
    // trimmed value.
    WriteFile(files.Path() / "update.txt", " 24\n");
    WriteFile(files.Path() / "img" / "update" / "v24.jpg", "\xff\xd8jpeg bytes");
    WriteFile(files.Path() / "img" / "rts.jpg", "\xff\xd8rating");
    WriteFile(files.Path() / "vesko.txt", "TR\nDE\n");

    auto update = client->Get("/update.txt");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->status, 200);
    EXPECT_EQ(update->body, " 24\n");
    auto picture = client->Get("/img/update/v24.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, "\xff\xd8jpeg bytes");
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");
    // The folder exists but this picture does not, so the answer depends on the file and not just
    // on the form of the name.
    EXPECT_EQ(client->Get("/img/update/v25.jpg")->status, 404);
    EXPECT_EQ(client->Get("/img/rts.jpg")->body, "\xff\xd8rating");

    struct Offer {
        std::string body;
        int status;
        std::string reply;
    };
    // The file lists TR and DE, so TR gets ok and US gets no. An empty code is a valid question
    // with the answer no, whereas a form without LCODE is refused with 400.
    for (const Offer& o : {Offer{"LCODE=TR", 200, "ok\n"}, Offer{"LCODE=US", 200, "no\n"},
                           Offer{"LCODE=", 200, "no\n"}, Offer{"CODE=TR", 400, ""}}) {
        auto r = Post("/vesko.aspx", o.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, o.status) << o.body;
        if (o.status == 200) {
            EXPECT_EQ(r->body, o.reply) << o.body;
        }
    }
    // A lone star admits a code that is not listed. The service is not restarted between these
    // steps, so each request has to see the folder as it is now.
    WriteFile(files.Path() / "vesko.txt", "*\n");
    EXPECT_EQ(Post("/vesko.aspx", "LCODE=US")->body, "ok\n");
    std::filesystem::remove(files.Path() / "vesko.txt");
    // Without the list the answer is no, even for a code that was admitted before; a missing
    // update.txt below is a 404 instead.
    EXPECT_EQ(Post("/vesko.aspx", "LCODE=TR")->body, "no\n");
    std::filesystem::remove(files.Path() / "update.txt");
    EXPECT_EQ(client->Get("/update.txt")->status, 404);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceEndpoints, testing::ValuesIn(servicetest::Backends()),
                         servicetest::BackendName);

}  // namespace

/*
 * Runs web requests against a local HTTP server and checks results, errors and the moment at which
 * they become visible. Route answers by path, with deliberately broken, slow or oversized replies
 * among the good ones. A test sends a request and then runs a frame, which by default waits for
 * the replies and completes the requests, so one frame is usually enough. The last test switches
 * that waiting off and polls instead. Timeout and size limit come from Settings, which the fixture
 * clears after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/core/Settings.h"
#include "support/EngineFixture.h"
#include "support/HttpTestServer.h"
#include "support/TestPictures.h"

using namespace engine;
using testsupport::HttpReply;
using testsupport::HttpRequestSeen;
using testsupport::HttpTestServer;
using namespace std::chrono_literals;

namespace {

// The routes the tests fetch.
HttpReply Route(const HttpRequestSeen& r) {
    const std::string& t = r.target;
    if (t == "/hello") {
        auto reply = HttpReply::Text("line one\r\nline two\r\n");
        reply.headers.emplace_back("X-Note", "kept");
        return reply;
    }
    if (t == "/echo") return HttpReply::Text(r.body);
    if (t == "/broken") return HttpReply::Text("the service fell over", 500);
    if (t == "/missing") return HttpReply::Text("no such thing", 404);
    if (t == "/garbage") {
        HttpReply g;
        // A raw reply replaces the well-formed one, which lets a route break the protocol itself.
        g.raw = "this is not http at all\r\n\r\n";
        return g;
    }
    if (t == "/bad-status") {
        HttpReply g;
        g.raw = "HTTP/1.1 2x0 OK\r\nContent-Length: 2\r\n\r\nok";
        return g;
    }
    if (t == "/short") {
        HttpReply g;
        // Announces 100 bytes but delivers 10, so the client sees a valid status and then a body
        // that ends early.
        g.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b";
        return g;
    }
    if (t == "/slow") {
        auto s = HttpReply::Text("late");
        // Ten times the 0.3 s timeout set in the failure test, and long enough to be still under
        // way when other tests abort it.
        s.delay = 3s;
        return s;
    }
    if (t == "/huge") {
        HttpReply h;
        // 3 MiB, three times the limit of 1048576 bytes set in the failure test.
        h.streamBytes = 3u << 20;
        return h;
    }
    if (t == "/huge-unannounced") {
        HttpReply h;
        h.streamBytes = 3u << 20;
        // Without an announced length the client cannot refuse from the header and has to count
        // the bytes as they arrive.
        h.announceLength = false;
        return h;
    }
    if (t == "/moved") return HttpReply::Redirect("/hello");
    if (t == "/loop") return HttpReply::Redirect("/loop");
    // Leads from http to a local file; the failure test expects the client not to follow it.
    if (t == "/to-file") return HttpReply::Redirect("file:///etc/passwd");
    if (t == "/picture.png") return HttpReply::Bytes(testsupport::CheckerPng(4, 3), "image/png");
    if (t == "/picture.jpg") return HttpReply::Bytes(testsupport::FlatJpeg(16, 8, 200, 40, 40), "image/jpeg");
    if (t == "/truncated.png") {
        // Half the file keeps a valid PNG header, so the error has to come from decoding the data,
        // not from the file type.
        std::string png = testsupport::CheckerPng(64, 64);
        return HttpReply::Bytes(png.substr(0, png.size() / 2), "image/png");
    }
    return HttpReply::Text("not found", 404);
}

class WebRequestTest : public testsupport::EngineTest {
  protected:
    // Limits set by one test would otherwise apply to the requests of the next.
    ~WebRequestTest() override { Settings::UnsetAll(); }
    HttpTestServer server{&Route};
};

// Plays the part of game code waiting for a reply: the log records in which frame the routine sent
// the request and in which it resumed.
class Fetcher : public Component {
  public:
    std::vector<std::string> log;
    // Shared with the tests so that they can inspect or abort the request while the routine waits
    // on it.
    std::shared_ptr<WebRequest> request;

    // The address is taken by value so that the coroutine owns it and does not depend on the
    // caller's temporary.
    Routine Fetch(std::string url) {
        request = WebRequest::Get(std::move(url));
        log.push_back("sent f" + std::to_string(Time::frameCount()));
        co_await request->Send();
        // substr from 0 is valid on an empty text too, so a failed request logs just the frame.
        log.push_back("done f" + std::to_string(Time::frameCount()) + " " + request->text().substr(0, 8));
    }
};

TEST_F(WebRequestTest, RoutineSeesTheReplyAtTheNextFrameStart) {
    auto* f = GameObject::Create("fetcher")->AddComponent<Fetcher>();
    e.Frame();
    // The routine runs up to its first wait inside this call, so request is already set on the
    // next line.
    f->StartCoroutine(f->Fetch(server.Url("/hello")), "Fetch");
    EXPECT_FALSE(f->request->isDone());
    e.Frame();
    // The reply resumes the routine in the frame after the one that sent it, f1 to f2.
    EXPECT_EQ(f->log, (std::vector<std::string>{"sent f1", "done f2 line one"}));

    const WebRequest& r = *f->request;
    EXPECT_EQ(r.result(), WebResult::Success);
    EXPECT_EQ(r.responseCode(), 200);
    EXPECT_EQ(r.error(), "");
    EXPECT_EQ(r.text(), "line one\r\nline two\r\n");
    // Header names are matched without regard to case: the route sent "X-Note".
    EXPECT_EQ(r.GetResponseHeader("x-note"), "kept");
    EXPECT_FLOAT_EQ(r.progress(), 1.0f);
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/hello");
    EXPECT_EQ(seen[0].headers["user-agent"].rfind("Rutmark/", 0), 0u);
}

TEST_F(WebRequestTest, PostSendsTheFormFieldsInOrder) {
    WebForm form;
    form.AddField("UGUID", "a1b2-c3");
    form.AddField("REPORT_STR", "Jeep Grand & co = 100%");
    form.AddField("LCODE", "TR");
    form.AddField("STEP_NO", 7);
    auto r = WebRequest::Post(server.Url("/echo"), form)->Send();
    e.Frame();
    ASSERT_TRUE(r->succeeded()) << r->error();
    auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.headers["content-type"], "application/x-www-form-urlencoded");
    // A space becomes "+", and "&", "=" and "%" within a value are escaped so that they cannot be
    // taken for separators.
    EXPECT_EQ(seen.body, "UGUID=a1b2-c3&REPORT_STR=Jeep+Grand+%26+co+%3D+100%25&LCODE=TR&STEP_NO=7");
    EXPECT_EQ(WebForm::Decode(seen.body), form.fields());
}

// A status of 0 means that no valid status line arrived. errorStart is compared as a prefix, so an
// empty one accepts any wording.
struct FailureCase {
    const char* target;
    WebResult result;
    long status;
    const char* errorStart;
};

TEST_F(WebRequestTest, FailuresCarryTheirKindStatusAndReason) {
    // A status alone does not settle the outcome: /short and /huge both carry 200 and still fail,
    // and the redirect cases keep the 302 of the last reply.
    const FailureCase cases[] = {
        {"/broken", WebResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error"},
        {"/missing", WebResult::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
        {"/garbage", WebResult::ConnectionError, 0, ""},
        {"/bad-status", WebResult::ConnectionError, 0, ""},
        {"/short", WebResult::ConnectionError, 200, ""},
        {"/slow", WebResult::ConnectionError, 0, "Request timeout"},
        {"/huge", WebResult::DataProcessingError, 200, "Reply larger than the limit of 1048576 bytes"},
        {"/huge-unannounced", WebResult::DataProcessingError, 200,
         "Reply larger than the limit of 1048576 bytes"},
        {"/loop", WebResult::ConnectionError, 302, "Redirect limit exceeded"},
        {"/to-file", WebResult::ConnectionError, 302, ""},
    };
    // Both limits are set before the first request so that every case is sent under them.
    Settings::Set("net.timeout", "0.3");
    Settings::Set("net.maxReplyBytes", "1048576");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto r = WebRequest::Get(server.Url(c.target))->Send();
        e.Frame();
        ASSERT_TRUE(r->isDone());
        EXPECT_EQ(r->result(), c.result) << r->error();
        EXPECT_EQ(r->responseCode(), c.status);
        // Checked separately because the empty prefix in the table would also match an empty
        // error.
        EXPECT_FALSE(r->error().empty());
        EXPECT_EQ(r->error().rfind(c.errorStart, 0), 0u) << r->error();
        if (c.result == WebResult::ProtocolError) {
            EXPECT_FALSE(r->text().empty());  // the body is kept
        }
        if (c.result == WebResult::DataProcessingError) {
            // Nothing of an oversized reply is handed out, not even the part received before the
            // limit.
            EXPECT_TRUE(r->text().empty());
        }
    }
}

TEST_F(WebRequestTest, RedirectsAreFollowedAndUnreachableHostsFail) {
    auto moved = WebRequest::Get(server.Url("/moved"))->Send();
    int closedPort;
    {
        // This server is created just to obtain a port; it is gone at the end of the block,
        // leaving a number on which the connection is refused.
        HttpTestServer gone{&Route};
        closedPort = gone.port();
    }
    auto refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/hello")->Send();
    // The bracket of the IPv6 address is left open, so the address itself cannot be parsed.
    auto malformed = WebRequest::Get("http://[::1")->Send();
    e.Frame();
    ASSERT_TRUE(moved->succeeded()) << moved->error();
    EXPECT_EQ(moved->text().substr(0, 8), "line one");
    // After a redirect the request reports the address that answered, not the one asked for.
    EXPECT_EQ(moved->finalUrl(), server.Url("/hello"));
    EXPECT_EQ(refused->result(), WebResult::ConnectionError);
    EXPECT_EQ(refused->error().rfind("Cannot connect to destination host", 0), 0u) << refused->error();
    EXPECT_EQ(malformed->result(), WebResult::ConnectionError);
}

TEST_F(WebRequestTest, PictureRepliesAreDecodedToRgbaPixels) {
    auto png = WebRequest::GetPicture(server.Url("/picture.png"))->Send();
    auto jpg = WebRequest::GetPicture(server.Url("/picture.jpg"))->Send();
    auto text = WebRequest::GetPicture(server.Url("/hello"))->Send();
    auto cut = WebRequest::GetPicture(server.Url("/truncated.png"))->Send();
    auto missing = WebRequest::GetPicture(server.Url("/missing"))->Send();
    e.Frame();

    ASSERT_TRUE(png->succeeded()) << png->error();
    const Picture* p = png->picture();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 4);
    EXPECT_EQ(p->height, 3);
    // Rows from the top: the checker's first pixel is red, its neighbours white; alpha comes along.
    EXPECT_EQ(p->GetPixel(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(p->GetPixel(1, 0), Color32(255, 255, 255, 128));
    EXPECT_EQ(p->GetPixel(0, 1), Color32(255, 255, 255, 128));
    EXPECT_EQ(p->GetPixel(3, 2), Color32(255, 255, 255, 128));

    ASSERT_TRUE(jpg->succeeded()) << jpg->error();
    EXPECT_EQ(jpg->picture()->width, 16);
    EXPECT_EQ(jpg->picture()->height, 8);
    Color32 c = jpg->picture()->GetPixel(8, 4);
    // JPEG is lossy, so the colours may be off by a few steps; alpha is not stored in the file and
    // must come out opaque.
    EXPECT_NEAR(c.r, 200, 6);
    EXPECT_NEAR(c.g, 40, 6);
    EXPECT_EQ(c.a, 255);

    // Both replies arrive complete with status 200; the failure lies in decoding, and no half-read
    // picture may be handed out.
    for (auto* bad : {&text, &cut}) {
        EXPECT_EQ((*bad)->result(), WebResult::DataProcessingError);
        EXPECT_EQ((*bad)->picture(), nullptr);
        EXPECT_EQ((*bad)->error().rfind("Reply is no picture", 0), 0u) << (*bad)->error();
    }
    // An error status takes precedence over decoding, so this body is not reported as a bad
    // picture.
    EXPECT_EQ(missing->result(), WebResult::ProtocolError);
    EXPECT_EQ(missing->picture(), nullptr);
}

TEST_F(WebRequestTest, AbortEndsATransferAtOnceAndNothingArrivesLater) {
    auto* f = GameObject::Create("fetcher")->AddComponent<Fetcher>();
    f->StartCoroutine(f->Fetch(server.Url("/slow")), "Fetch");
    int completions = 0;
    f->request->OnCompleted([&](AsyncOperation&) { ++completions; });
    f->request->Abort();
    // Abort completes the request within the call, without waiting for a frame.
    EXPECT_TRUE(f->request->isDone());
    EXPECT_EQ(f->request->error(), "Request aborted");
    EXPECT_EQ(WebRequestSystem::Current().inFlight(), 0u);
    e.Frame();
    // The waiting routine still resumes at the next frame, with an empty text after the frame
    // number.
    EXPECT_EQ(f->log.back(), "done f1 ");
    f->request->Abort();
    // The second Abort finds the request finished and must not notify again.
    EXPECT_EQ(completions, 1);
}

TEST_F(WebRequestTest, FailsAtOnceWithoutEngineOrHostAndNeverTwice) {
    auto unsent = WebRequest::Get("");
    unsent->FailWithoutSending("no host configured");
    EXPECT_TRUE(unsent->isDone());
    EXPECT_EQ(unsent->result(), WebResult::ConnectionError);
    EXPECT_EQ(unsent->error(), "no host configured");
    // A request that has already failed counts as finished, so sending it now must not reach the
    // server.
    unsent->Send();
    EXPECT_EQ(server.RequestCount(), 0u);

    auto twice = WebRequest::Get(server.Url("/hello"));
    twice->Send();
    twice->Send();
    e.Frame();
    // Neither a request in flight nor a finished one is sent again: three calls, one request at
    // the server.
    twice->Send();
    e.Frame();
    EXPECT_EQ(server.RequestCount(), 1u);

    auto header = WebRequest::Get(server.Url("/hello"));
    // A line break inside the value would begin a header line of its own, so the request is
    // refused in Send and the server's count stays at 1.
    header->SetRequestHeader("X-Bad", "one\r\nInjected: yes");
    header->Send();
    EXPECT_TRUE(header->isDone());
    EXPECT_EQ(header->result(), WebResult::ConnectionError);
    EXPECT_EQ(server.RequestCount(), 1u);
}

// A plain test without the fixture, so no Engine exists when Send is called.
TEST(WebRequestEngine, WithoutEngineARequestFailsAtOnce) {
    auto r = WebRequest::Get("http://127.0.0.1:9/")->Send();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "no engine is running");
}

TEST(WebRequestEngine, EngineShutdownAbortsRequestsInFlight) {
    HttpTestServer server{&Route};
    // Declared outside the block so that the request outlives the engine and its final state can
    // be read; the server outlives both.
    std::shared_ptr<WebRequest> r;
    {
        Engine e;
        r = WebRequest::Get(server.Url("/slow"))->Send();
        EXPECT_EQ(WebRequestSystem::Current().inFlight(), 1u);
    }
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "Request aborted");
}

TEST_F(WebRequestTest, WithoutWaitingTheFrameOnlyPolls) {
    // From here on a frame picks up what has arrived and returns without blocking on the 3 s
    // reply.
    WebRequestSystem::Current().SetWaitForReplies(false);
    auto slow = WebRequest::Get(server.Url("/slow"))->Send();
    auto hello = WebRequest::Get(server.Url("/hello"))->Send();
    auto start = std::chrono::steady_clock::now();
    // The 5 s cap keeps a lost reply from hanging the test; the short sleep leaves the server time
    // to answer between polls.
    while (!hello->isDone() && std::chrono::steady_clock::now() - start < 5s) {
        e.Frame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(hello->succeeded()) << hello->error();
    EXPECT_FALSE(slow->isDone());
    // Less than the slow route's 3 s, which shows that no frame waited for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Ends the transfer here so that nothing is left in flight when the fixture is torn down.
    slow->Abort();
}

}  // namespace

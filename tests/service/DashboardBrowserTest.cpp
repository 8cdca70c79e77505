// The dashboard in a real browser: Debian's chromium, headless, reads the page the service serves;
// the figures it shows are checked in the page it built, and its screenshot has the charts in it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "engine/core/Picture.h"
#include "service/Backends.h"
#include "service/Service.h"

using namespace service;

namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

// The status stays -1 when the browser could not be launched; otherwise it is what pclose gives, 0
// only after a normal exit with code 0.
struct BrowserRun {
    int status = -1;
    std::string out;
};

// Runs headless chromium with a fresh profile; `what` is "--dump-dom" or "--screenshot=FILE".
BrowserRun Chromium(const std::string& what, const std::string& url, const std::filesystem::path& profile) {
    // The command goes through the shell. Standard error is discarded so that `out` holds the page
    // alone, and root needs --no-sandbox because chromium will not start its sandbox as root.
    std::string cmd = std::string(kChromium) +
                      " --headless --disable-gpu --no-first-run --disable-background-networking"
                      " --disable-component-update --disable-sync --window-size=1280,1300 --user-data-dir=" +
                      profile.string() + (geteuid() == 0 ? " --no-sandbox " : " ") + what + " '" + url +
                      "' 2>/dev/null";
    BrowserRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    // The pipe is read to its end before this call: a page larger than the pipe's buffer would
    // otherwise leave chromium blocked on writing while we wait for it to exit.
    r.status = pclose(p);
    return r;
}

// The rows of the table in the page's section `id`, as shown: name -> count.
std::map<std::string, std::string> Table(const std::string& dom, const std::string& id) {
    // Works on the serialized page, so names keep their entities: a shown < comes back as &lt;. A
    // missing section gives an empty map, which the caller's comparison then reports.
    std::map<std::string, std::string> rows;
    auto start = dom.find("<section id=\"" + id + "\">");
    if (start == std::string::npos) return rows;
    // Cutting at the next closing tag keeps the rows of later sections out of this table.
    std::string section = dom.substr(start, dom.find("</section>", start) - start);
    static const std::regex row(R"re(<td class="name">([^<]*)</td><td class="count">([^<]*)</td>)re");
    for (std::sregex_iterator it(section.begin(), section.end(), row), end; it != end; ++it)
        rows[(*it)[1]] = (*it)[2];
    return rows;
}

// The text between the element's opening tag and the next tag. An id that is not in the page gives
// an empty string, so the comparison fails with a readable message.
std::string Tile(const std::string& dom, const std::string& id) {
    std::smatch m;
    std::regex tile("id=\"" + id + "\">([^<]*)<");
    return std::regex_search(dom, m, tile) ? m[1].str() : "";
}

// How many pixels of the screenshot are (near) the colour.
int CountColour(const engine::Picture& p, int r, int g, int b) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            auto c = p.GetPixel(x, y);
            // Each channel may be up to 5 steps off: for 0xc0, which is 192, the values 187 to 197
            // count. All three channels must be near at once.
            if (std::abs(c.r - r) < 6 && std::abs(c.g - g) < 6 && std::abs(c.b - b) < 6) ++n;
        }
    return n;
}

// The maker is a member and the service a local of the test, so the service is destroyed first and
// the schema is dropped only after it.
class DashboardInBrowser : public testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from the function it stands in. In SetUp it also keeps the test body
        // from running, which it would not do from a helper called there.
        SKIP_UNLESS_AVAILABLE(maker);
        if (access(kChromium, X_OK) != 0) GTEST_SKIP() << "chromium is not installed; apt-get install chromium";
    }
    servicetest::StoreMaker maker{GetParam()};
    testsupport::TempDir scratch;
};

TEST_P(DashboardInBrowser, ShowsTheStoredFiguresAsTablesAndCharts) {
    ServiceOptions o;
    o.files = scratch.Path();
    Service svc(maker.Make(), o);
    int port = svc.Start();
    httplib::Client client("127.0.0.1", port);
    // Each request is checked on its own, so a refused message is reported with its body and not
    // just as a wrong figure on the page later. The lambda returns nothing because the ASSERT
    // macros need a void function.
    auto post = [&](const char* path, const std::string& body) {
        auto r = client.Post(path, body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << body;
    };
    // The repeated install-a tells the two figures apart: three sessions, but only two distinct
    // installs.
    for (const char* id : {"install-a", "install-b", "install-a"}) {
        post("/init.aspx", std::string("LCODE=TR&SCENE_NAME=Startup&UGUID=") + id + "&RPLATFORM=ANDROID");
        post("/gamesession.aspx", std::string("UGUID=") + id + "&RPLATFORM=ANDROID&LCODE=TR");
    }
    // Five scene messages over three names, with Main three times, so the total and the rows of
    // the table have different values to get right.
    for (const char* scene : {"Main", "Map_02", "Main", "Mud_Valley", "Main"})
        post("/live.aspx", std::string("SCENE_NAME=") + scene + "&UGUID=install-a");
    auto report = [&](const char* code, const std::string& text) {
        post("/sreport.aspx", std::string("UGUID=install-a&REPORT_CODE=") + code + "&REPORT_STR=" + text +
                                  "&RPLATFORM=ANDROID");
    };
    report("LOMAP", "Map_02");
    report("LOMAP", "Map_02");
    report("LOMAP", "Mud_Valley");
    report("BUYCAR", "Jeep_Grand_Cherokee_1998");
    // Decodes to <img src=x onerror=alert(1)>, a car name that would become an element if the page
    // inserted it as markup.
    report("BUYCAR", "%3Cimg+src%3Dx+onerror%3Dalert(1)%3E");  // shown as text, never as markup
    report("ENDEVNT", "RACING");
    report("ENDEVNT", "HILLCLIMBING");
    report("ENDEVNT", "RACING");

    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/dashboard";
    // Each browser run gets a profile folder of its own, so the screenshot below starts as fresh
    // as this run and shares no state with it.
    BrowserRun dom = Chromium("--dump-dom", url, scratch.Path() / "profile-dom");
    ASSERT_EQ(dom.status, 0);
    ASSERT_NE(dom.out.find("<body data-ready=\"1\">"), std::string::npos) << "the page's script did not finish";
    using Rows = std::map<std::string, std::string>;
    EXPECT_EQ(Tile(dom.out, "installs"), "2");
    EXPECT_EQ(Tile(dom.out, "sessionsTotal"), "3");
    EXPECT_EQ(Tile(dom.out, "scenesTotal"), "5");
    EXPECT_EQ(Tile(dom.out, "mapsTotal"), "3");
    EXPECT_EQ(Tile(dom.out, "carsTotal"), "2");
    EXPECT_EQ(Tile(dom.out, "eventsTotal"), "3");
    EXPECT_EQ(Table(dom.out, "scenes"), (Rows{{"Main", "3"}, {"Map_02", "1"}, {"Mud_Valley", "1"}}));
    EXPECT_EQ(Table(dom.out, "maps"), (Rows{{"Map_02", "2"}, {"Mud_Valley", "1"}}));
    // The dumped page writes text with < and > as entities, hence the escaped key. Had the name
    // become an element, the row pattern would not match it, as it allows no < inside a cell.
    EXPECT_EQ(Table(dom.out, "cars"),
              (Rows{{"Jeep_Grand_Cherokee_1998", "1"}, {"&lt;img src=x onerror=alert(1)&gt;", "1"}}));
    EXPECT_EQ(Table(dom.out, "events"), (Rows{{"RACING", "2"}, {"HILLCLIMBING", "1"}}));
    // The row's name is the day and depends on when the test runs, so only the number of rows and
    // the count are checked.
    auto days = Table(dom.out, "sessions");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days.begin()->second, "3");
    // The counterpart of the escaped car name above: no image element exists anywhere in the page,
    // not just in that table.
    EXPECT_EQ(dom.out.find("<img"), std::string::npos);

    std::filesystem::path shot = scratch.Path() / "dashboard.png";
    BrowserRun screenshot = Chromium("--screenshot=" + shot.string(), url, scratch.Path() / "profile-shot");
    ASSERT_EQ(screenshot.status, 0);
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Picture picture;
    std::string why;
    ASSERT_TRUE(engine::DecodePicture(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, picture, &why))
        << why;
    // The width asked for with --window-size; a different one would mean the screenshot was
    // scaled, and the pixel counts below depend on that.
    EXPECT_EQ(picture.width, 1280);
    // Each chart's bars are drawn in its colour: sessions, scenes, maps, cars, events.
    EXPECT_GT(CountColour(picture, 0xc0, 0x76, 0x2a), 2000);
    // These are lower bounds on filled area, so the layout may move or resize bars without failing
    // the test, while a chart that drew nothing in its colour does fail.
    EXPECT_GT(CountColour(picture, 0x3f, 0x7f, 0x5f), 1000);
    EXPECT_GT(CountColour(picture, 0x2f, 0x5f, 0x9f), 1000);
    EXPECT_GT(CountColour(picture, 0x9f, 0x3f, 0x3f), 1000);
    EXPECT_GT(CountColour(picture, 0x6f, 0x4f, 0x9f), 1000);
    // The checks on size and colour do not stop the test, so the picture is still copied when one
    // of them failed, which is when it is most useful.
    if (const char* keep = std::getenv("RUTMARK_KEEP_SCREENSHOT")) std::filesystem::copy_file(
        shot, keep, std::filesystem::copy_options::overwrite_existing);
    svc.Stop();
}

INSTANTIATE_TEST_SUITE_P(Backends, DashboardInBrowser, testing::ValuesIn(servicetest::Backends()),
                         servicetest::BackendName);

}  // namespace

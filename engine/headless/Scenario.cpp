/*
 * Parses a timed script of input, scene commands and checks, then plays it against a running
 * engine. Parse splits each line into tokens, validates them with Check and stores a step, so a
 * malformed script is refused before anything runs. RunDue is then called repeatedly as the engine
 * clock advances; it runs the steps that are due, in file order, and stops at the first failure,
 * whose message is kept in failure_. Run relies on Check for argument counts and number formats,
 * so a new command or check needs a branch in both. Marks made by one step are remembered for
 * later ones.
 */
#include "engine/headless/Scenario.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/DateClock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

// Accepts the string only if strtod consumes all of it and the result is finite: "1.5" passes,
// while "1.5x", "inf" and "nan" fail. out may be overwritten even when the result is false.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// The text a label on the object shows, or nothing.
std::optional<std::string> ShownText(GameObject* target) {
    // The first widget that offers a text wins, in component order.
    for (auto* w : target->GetComponents<UIWidget>())
        if (auto t = w->shownText()) return t;
    return std::nullopt;
}

bool Shown(const UIWidget* w) {
    return w->isVisible() && w->finalAlpha() > 0;
}

// Labels a player can read: on active objects, enabled, not faded out, with some text.
std::vector<UILabel*> ShownLabels(Engine& e) {
    std::vector<UILabel*> out;
    for (UILabel* l : e.FindObjectsOfType<UILabel>())
        if (Shown(l) && !l->text().empty()) out.push_back(l);
    return out;
}

// Something a player could press: an enabled touch box and an enabled handler on a shown object.
bool Pressable(GameObject* g) {
    if (!g->activeInHierarchy()) return false;
    auto* box = g->GetComponent<UICollider>();
    if (!box || !box->enabled()) return false;
    // The handler must sit on the same object as the touch box; a disabled one does not count.
    bool handler = false;
    for (auto& c : g->Components())
        if (dynamic_cast<UIEventHandler*>(c.get()) && c->enabled()) handler = true;
    if (!handler) return false;
    // An object's own widget decides alone, so a faded-out button is not pressable even if a child
    // is still visible. Without one, a single shown widget below it is enough.
    if (auto* w = g->GetComponent<UIWidget>()) return Shown(w);
    for (UIWidget* w : g->GetComponentsInChildren<UIWidget>())
        if (Shown(w)) return true;
    return false;
}

// A candidate for tap-text. The object pointer is not owned, so the list is built afresh for each
// tap and not kept.
struct ShownButton {
    GameObject* object = nullptr;
    std::vector<std::string> texts;  // what its own labels show (not those of buttons inside it)
    int depth = 0;
};

// Walks the tree depth first, adding a parent's text before its children's. A pressable object
// below the starting button ends that branch, so an outer panel does not claim the caption of a
// button inside it.
void CollectTexts(GameObject* g, GameObject* button, std::vector<std::string>& out) {
    // The starting button is itself pressable, so without the first test the walk would end at
    // once with no texts.
    if (g != button && Pressable(g)) return;
    if (auto* l = g->GetComponent<UILabel>(); l && Shown(l) && !l->text().empty()) out.push_back(l->text());
    for (std::size_t i = 0; i < g->transform()->childCount(); ++i) {
        GameObject* child = g->transform()->GetChild(i)->gameObject();
        if (child->activeInHierarchy()) CollectTexts(child, button, out);
    }
}

// A button without any text is still listed; it simply can't match a tap-text.
std::vector<ShownButton> ShownButtons() {
    std::vector<ShownButton> out;
    for (UICollider* box : UICollider::enabledColliders()) {
        GameObject* g = box->gameObject();
        if (!Pressable(g)) continue;
        ShownButton b{g, {}, UICamera::EventDepth(g)};
        CollectTexts(g, g, b.texts);
        out.push_back(std::move(b));
    }
    return out;
}

// A point to the centimetre, without "-0.00".
std::string Format(const Vector3& p) {
    // Adding 0.0 turns negative zero into plain zero: -0.001 rounds to -0, and -0 + 0.0 is 0,
    // printed as 0.00.
    auto cm = [](float v) { return std::round(double(v) * 100) / 100 + 0.0; };
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", cm(p.x), cm(p.y), cm(p.z));
    return buf;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Builds the path from the object upwards, putting each parent's name in front, so the root comes
// first: "Root/Panel/Button".
std::string PathOf(const GameObject* g) {
    std::string path = g->name;
    for (Transform* t = g->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
    return path;
}

// Whether a record's field holds what a scenario line says: numbers as numbers, strings as they are,
// anything else as its JSON.
bool FieldIs(const nlohmann::json& field, const std::string& value) {
    if (field.is_number()) {
        double want;
        if (!ParseNumber(value, want)) return false;
        if (field.is_number_float()) {
            double have = field.get<double>();
            // The tolerance is absolute for values up to 1 and relative above: 0.5 allows
            // 0.000001, 2000 allows 0.002.
            return std::fabs(have - want) <= 1e-6 * std::max(1.0, std::fabs(have));
        }
        // Unsigned values are read as such, since those above the signed 64-bit maximum would not
        // fit the other branch.
        return field.is_number_unsigned() ? double(field.get<std::uint64_t>()) == want
                                          : double(field.get<std::int64_t>()) == want;
    }
    if (field.is_string()) return field.get<std::string>() == value;
    // The last argument turns exceptions off, so text that is not JSON yields a discarded value
    // and a plain false. A field holding true matches the word true, and an array matches whatever
    // its spacing in the script.
    nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
    return !parsed.is_discarded() && parsed == field;
}

}  // namespace

// Splits a line at white space into bare words and quoted strings. ok turns false on an unclosed
// quote, and the partial token is still returned, so the caller must test ok before using the
// result.
std::vector<std::string> Scenario::Tokenize(const std::string& line, bool& ok) {
    std::vector<std::string> out;
    ok = true;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // A # starts a comment only where a token would begin: a#b is one word, and "#1" in quotes
        // is text.
        if (i >= line.size() || line[i] == '#') break;
        std::string tok;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // Inside quotes a backslash takes the next character literally, which is how a
                // quote or a backslash gets in. There are no control escapes: \n gives the letter
                // n.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    tok += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                tok += line[i++];
            }
            if (!closed) ok = false;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) tok += line[i++];
        }
        // An empty pair of quotes is pushed too, so a script can pass an empty string as an
        // argument.
        out.push_back(tok);
    }
    return out;
}

namespace {

// How far a scenario may move the calendar: some three centuries either way.
constexpr double kMaxClockDays = 100000;

// Returns an empty string when the command and its arguments are well formed, else why not.
std::string Check(const std::vector<std::string>& a) {
    // The counts include the command word itself, so "key down <KeyCode>" has n = 3. Each test
    // looks at n before it indexes a, and the short-circuit keeps short lines from being read past
    // their end.
    auto n = a.size();
    auto num = [&](std::size_t i) {
        double d;
        return i < n && ParseNumber(a[i], d);
    };
    // Touch ids, mouse buttons and int preferences: whole numbers an int holds.
    auto whole = [&](std::size_t i, double low, double high) {
        double d;
        // ParseNumber has to come first, since it gives d its value. With low 0, "3" and "3.0"
        // pass but "3.5" and "-1" fail.
        return i < n && ParseNumber(a[i], d) && d == std::floor(d) && d >= low && d <= high;
    };
    constexpr double kIntMin = -2147483648.0, kIntMax = 2147483647.0;
    // The caller must pass at least one token; Parse rejects a line with none before calling.
    const std::string& c = a[0];
    if (c == "key") {
        if (n != 3 || (a[1] != "down" && a[1] != "up")) return "expected: key down|up <KeyCode>";
        if (KeyCodeFromName(a[2]) == KeyCode::None) return "unknown key '" + a[2] + "'";
        return "";
    }
    if (c == "touch") {
        if (n >= 2 && (a[1] == "down" || a[1] == "move"))
            return n == 5 && whole(2, 0, kIntMax) && num(3) && num(4) ? "" : "expected: touch down|move <id> <x> <y>";
        if (n == 3 && a[1] == "up" && whole(2, 0, kIntMax)) return "";
        return "expected: touch down|move <id> <x> <y> or touch up <id>";
    }
    if (c == "mouse") {
        if (n == 4 && a[1] == "move" && num(2) && num(3)) return "";
        if (n == 3 && (a[1] == "down" || a[1] == "up") && whole(2, 0, kIntMax)) return "";
        return "expected: mouse move <x> <y> or mouse down|up <button>";
    }
    if (c == "axis") return n == 3 && (a[2] == "off" || num(2)) ? "" : "expected: axis <name> <value>|off";
    if (c == "tap" || c == "mark") return n == 2 ? "" : "expected: " + c + " <object path>";
    if (c == "tap-text") return n == 2 ? "" : "expected: tap-text <text>";
    if (c == "screenshot") return n == 2 && !a[1].empty() ? "" : "expected: screenshot <file>";
    if (c == "load") return n == 2 ? "" : "expected: load <scene>";
    if (c == "clock")
        return n == 3 && a[1] == "days" && whole(2, -kMaxClockDays, kMaxClockDays) ? "" : "expected: clock days <whole days>";
    if (c == "quit") return n == 1 ? "" : "expected: quit";
    if (c == "expect") {
        // Guards the read of a[1] below, which the later count tests come too late to protect.
        if (n < 2) return "expected: expect <what> ...";
        const std::string& w = a[1];
        if (w == "scene" || w == "log") return n == 3 ? "" : "expected: expect " + w + " <value>";
        if (w == "active" || w == "inactive" || w == "exists" || w == "missing")
            return n == 3 ? "" : "expected: expect " + w + " <object path>";
        if (w == "text") return n == 4 ? "" : "expected: expect text <object path> <text>";
        if (w == "shown" || w == "not-shown") return n == 3 ? "" : "expected: expect " + w + " <text>";
        if (w == "color")
            return n == 6 && num(3) && num(4) && num(5) ? "" : "expected: expect color <text> <r> <g> <b> (0..255)";
        if (w == "record") return n == 5 ? "" : "expected: expect record <key> <field> <value>";
        if (w == "moved") return n == 4 && num(3) ? "" : "expected: expect moved <object path> <metres>";
        // The three forms differ in both keyword and count: 4 tokens for inside, 6 for distance,
        // 10 for box. Run picks the form by the keyword alone and relies on these counts.
        if (w == "camera") {
            if (n == 4 && a[3] == "inside") return "";
            if (n == 6 && a[3] == "distance" && num(4) && num(5)) return "";
            if (n == 10 && a[3] == "box" && num(4) && num(5) && num(6) && num(7) && num(8) && num(9)) return "";
            return "expected: expect camera <object path> inside | distance <min> <max> | box <x0> <y0> <z0> <x1> <y1> <z1>";
        }
        if (w == "pref") {
            if (n != 5 || (a[2] != "int" && a[2] != "float" && a[2] != "string"))
                return "expected: expect pref int|float|string <key> <value>";
            // The type word decides how strict the value is; a string preference takes any text,
            // including an empty one.
            if (a[2] == "int" && !whole(4, kIntMin, kIntMax)) return "the value of an int preference must be a whole number";
            if (a[2] == "float" && !num(4)) return "the value of a float preference must be a number";
            return "";
        }
        return "unknown check '" + w + "'";
    }
    return "unknown command '" + c + "'";
}

}  // namespace

// Turns the text into steps in file order, or throws ScenarioError with file and line number at
// the first bad line. Blank and comment lines give no step but still count in the numbering.
Scenario Scenario::Parse(const std::string& text, const std::string& fileName) {
    Scenario sc;
    sc.file_ = fileName;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    double last = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of a CRLF line ending, which would otherwise stay in
        // the step's text and its messages.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool ok = true;
        auto tokens = Tokenize(line, ok);
        // Throws, so the code after a call to it can take the tested condition as met.
        auto fail = [&](const std::string& why) {
            throw ScenarioError(fileName + ":" + std::to_string(number) + ": " + why);
        };
        if (!ok) fail("unclosed quote");
        if (tokens.empty()) continue;
        std::string t = tokens[0];
        // A leading + counts from the previous step: after a line at 2, "+0.5" means 2.5. The
        // first line counts from 0.
        bool relative = !t.empty() && t[0] == '+';
        double value;
        if (!ParseNumber(relative ? t.substr(1) : t, value) || value < 0) fail("a line starts with its time in seconds");
        double time = relative ? last + value : value;
        // Equal times are allowed, and such steps run in file order. The slack forgives rounding
        // in sums of relative times.
        if (time + 1e-9 < last) fail("times must not go backwards");
        if (time > kMaxTime) fail("times go up to 86400 s (one day)");
        tokens.erase(tokens.begin());
        if (tokens.empty()) fail("a command follows the time");
        // From here on the arguments are known to be well formed, which lets Run index and convert
        // them without testing again.
        if (auto why = Check(tokens); !why.empty()) fail(why);
        last = time;
        // The line number and the full text are kept for failure messages.
        sc.steps_.push_back(Step{time, number, line, std::move(tokens)});
    }
    return sc;
}

// Reads the whole file and hands it to Parse, with the path as the name used in messages.
Scenario Scenario::Load(const std::string& path) {
    std::error_code ec;
    // On some platforms opening a folder as a stream succeeds, so it is ruled out first. With ec
    // the test does not throw for a missing path, which then fails at the open below.
    if (std::filesystem::is_directory(path, ec)) throw ScenarioError(path + ": a folder, not a scenario file");
    std::ifstream f(path);
    if (!f) throw ScenarioError(path + ": cannot open the scenario file");
    std::stringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str(), path);
}

// Runs whatever has come due since the last call, possibly several steps or none. Returns false as
// soon as one fails, leaving the later ones unrun.
bool Scenario::RunDue(Engine& e) {
    // The slack keeps a step from slipping to a later call when the clock sits a rounding error
    // below its time.
    while (next_ < steps_.size() && steps_[next_].time <= e.clock.time + 1e-9) {
        // next_ moves on before the step runs, so no step runs twice, not even one that fails.
        const Step& s = steps_[next_++];
        if (!Run(e, s)) return false;
    }
    return true;
}

// Carries out one step. A false result means failure_ holds the reason; a check that holds changes
// nothing and returns true.
bool Scenario::Run(Engine& e, const Step& s) {
    const auto& a = s.args;
    // Stores the message and returns false, so a branch can leave with "return fail(...)".
    auto fail = [&](const std::string& why) {
        failure_ = file_ + ":" + std::to_string(s.line) + ": check failed: " + s.text + " (" + why + ")";
        return false;
    };
    // Converts without testing, because Check has already accepted the numeric arguments.
    auto f = [](const std::string& v) { return float(std::strtod(v.c_str(), nullptr)); };
    auto& in = InputSystem::Current();
    const std::string& c = a[0];
    if (c == "key") {
        (a[1] == "down") ? in.KeyDown(KeyCodeFromName(a[2])) : in.KeyUp(KeyCodeFromName(a[2]));
    } else if (c == "touch") {
        int id = int(f(a[2]));
        if (a[1] == "down") in.TouchBegin(id, {f(a[3]), f(a[4])});
        else if (a[1] == "move") in.TouchMove(id, {f(a[3]), f(a[4])});
        else in.TouchEnd(id);
    } else if (c == "mouse") {
        if (a[1] == "move") in.MouseMove({f(a[2]), f(a[3])});
        else if (a[1] == "down") in.MouseButtonDown(int(f(a[2])));
        else in.MouseButtonUp(int(f(a[2])));
    } else if (c == "axis") {
        if (a[2] == "off") in.ClearAxis(a[1]);
        else in.SetAxis(a[1], f(a[2]));
    } else if (c == "tap") {
        GameObject* g = e.FindByPath(a[1]);
        if (!g) return fail("no object at that path");
        if (!e.FindSystem<UISystem>()) return fail("no widget toolkit is running to tap with");
        if (!UICamera::Tap(g)) return fail("the object is not a widget that can be tapped");
    } else if (c == "tap-text") {
        if (!e.FindSystem<UISystem>()) return fail("no widget toolkit is running to tap with");
        auto buttons = ShownButtons();
        const ShownButton* best = nullptr;
        // The whole label text must equal the argument, unlike the substring search of "expect
        // shown". Among matches the greatest depth wins, and the first one on a tie: depths 3, 5,
        // 5 choose the second.
        for (const ShownButton& b : buttons)
            if (std::find(b.texts.begin(), b.texts.end(), a[1]) != b.texts.end() && (!best || b.depth > best->depth))
                best = &b;
        if (!best) {
            // Lists the texts that could have been tapped, so a misspelt caption shows up in the
            // message.
            std::string seen;
            for (const ShownButton& b : buttons)
                for (const std::string& t : b.texts) seen += (seen.empty() ? "" : ", ") + Quoted(t);
            return fail("no shown button shows it; shown buttons: " + (seen.empty() ? "none" : seen));
        }
        // A finger lands on whatever is on top there: a popup's shade keeps the page below from a tap.
        GameObject* under = UICamera::PickAtCentre(best->object);
        // When nothing is picked at the centre the step goes on, and Tap can still refuse the
        // object.
        if (under && under != best->object) return fail(PathOf(best->object) + " is covered by " + PathOf(under));
        if (!UICamera::Tap(best->object)) return fail("the button " + PathOf(best->object) + " took no tap");
    } else if (c == "screenshot") {
        // Without a screenshot callback the step logs a line and passes, so one scenario serves
        // runs with and without drawing.
        if (!screenshot_) {
            Debug::Log("scenario: no screenshot " + a[1] + " (nothing is drawn in a headless run)");
        } else if (std::string why; !screenshot_(a[1], why)) {
            // The callback fills why when it returns false.
            return fail(why);
        }
    } else if (c == "load") {
        if (!e.LoadSceneAsync(a[1], true)) return fail("no scene of that name");
    } else if (c == "clock") {
        // The offset is stored as the script's own text, already checked to be a whole number of
        // days within kMaxClockDays.
        Settings::Set(DateClock::kOffsetSetting, a[2]);
    } else if (c == "quit") {
        e.Quit();
    } else if (c == "mark") {
        GameObject* g = e.FindByPath(a[1]);
        if (!g) return fail("no object at that path");
        // Keyed by the path as written, so "expect moved" must spell it the same way. Marking
        // again replaces the earlier position.
        marks_[a[1]] = g->transform()->position();
    } else if (c == "expect") {
        const std::string& w = a[1];
        if (w == "scene") {
            // With no active scene the name counts as empty, and the check fails for a nonempty
            // name instead of reading a null scene.
            std::string now = e.activeScene() ? e.activeScene()->name() : "";
            if (now != a[2]) return fail("the active scene is '" + now + "'");
        } else if (w == "log") {
            bool seen = false;
            // Looks for a substring in the collected console lines, whenever they were logged.
            for (auto& l : log_) seen = seen || l.find(a[2]) != std::string::npos;
            if (!seen) return fail("no console line contains it");
        } else if (w == "exists" || w == "missing") {
            bool there = e.FindByPath(a[2]) != nullptr;
            if (there != (w == "exists")) return fail(there ? "the object exists" : "no object at that path");
        } else if (w == "active" || w == "inactive") {
            GameObject* g = e.FindByPath(a[2]);
            // An absent object fails "inactive" as well; "missing" is the check for absence.
            if (!g) return fail("no object at that path");
            if (g->activeInHierarchy() != (w == "active")) return fail(g->activeInHierarchy() ? "it is active" : "it is inactive");
        } else if (w == "text") {
            GameObject* g = e.FindByPath(a[2]);
            if (!g) return fail("no object at that path");
            if (!e.FindSystem<UISystem>()) return fail("no widget toolkit is running to read text with");
            auto text = ShownText(g);
            if (!text) return fail("the object shows no text");
            // Here the text must match in full, not just contain the argument.
            if (*text != a[3]) return fail("the text is \"" + *text + "\"");
        } else if (w == "shown" || w == "not-shown") {
            if (!e.FindSystem<UISystem>()) return fail("no widget toolkit is running to read text with");
            auto labels = ShownLabels(e);
            const UILabel* showing = nullptr;
            // Keeps the first matching label, so that a failing "not-shown" can name where the
            // text appears.
            for (const UILabel* l : labels)
                if (!showing && l->text().find(a[2]) != std::string::npos) showing = l;
            if (w == "not-shown" && showing)
                return fail(PathOf(showing->gameObject()) + " shows " + Quoted(showing->text()));
            if (w == "shown" && !showing) {
                std::string seen;
                for (const UILabel* l : labels) seen += (seen.empty() ? "" : ", ") + Quoted(l->text());
                return fail("no shown label contains it; shown: " + (seen.empty() ? "nothing" : seen));
            }
        } else if (w == "color") {
            // Some shown label with the text is in that colour, each channel within 2 of 255.
            if (!e.FindSystem<UISystem>()) return fail("no widget toolkit is running to read text with");
            const Color32 want(std::uint8_t(f(a[3])), std::uint8_t(f(a[4])), std::uint8_t(f(a[5])), 255);
            // The channels are compared as ints so a difference can be negative: a wanted 200
            // accepts 198 to 202. Alpha is left out.
            auto near = [&](const Color& shown) {
                const Color32 have(shown);
                return std::abs(int(have.r) - want.r) <= 2 && std::abs(int(have.g) - want.g) <= 2 &&
                       std::abs(int(have.b) - want.b) <= 2;
            };
            std::string seen;
            bool any = false;
            for (const UILabel* l : ShownLabels(e)) {
                if (l->text().find(a[2]) == std::string::npos) continue;
                // One label in the right colour is enough, but the loop goes on so that a failure
                // can list what each matching label looks like.
                if (near(l->color)) any = true;
                const Color32 have(l->color);
                seen += (seen.empty() ? "" : ", ") + PathOf(l->gameObject()) + " is " + std::to_string(have.r) + " " +
                        std::to_string(have.g) + " " + std::to_string(have.b);
            }
            // Each matching label adds to seen, so an empty seen means that no label had the text,
            // which is a different failure from a wrong colour.
            if (seen.empty()) return fail("no shown label contains it");
            if (!any) return fail(seen);
        } else if (w == "record") {
            const std::string& key = a[2];
            if (!readRecord_) return fail("nothing reads records in this run");
            // An absent key and an empty stored string are treated alike, as no record.
            std::string stored = PlayerPrefs::HasKey(key) ? PlayerPrefs::GetString(key, "") : "";
            if (stored.empty()) return fail("no record is stored under " + key);
            nlohmann::json fields;
            // An exception from the reader becomes a failed check with its reason, not the end of
            // the run.
            try {
                fields = readRecord_(stored);
            } catch (const std::exception& ex) {
                return fail("the record cannot be read: " + std::string(ex.what()));
            }
            // find gives end() for JSON that is not an object too, so such a record fails here
            // with its contents in the message.
            auto field = fields.find(a[3]);
            if (field == fields.end()) return fail("the record has no field " + a[3] + ": " + fields.dump());
            if (!FieldIs(*field, a[4])) return fail("it is " + field->dump());
        } else if (w == "moved") {
            GameObject* g = e.FindByPath(a[2]);
            if (!g) return fail("no object at that path");
            auto it = marks_.find(a[2]);
            if (it == marks_.end()) return fail("the object was not marked");
            // Measures the straight line from the mark to the present position, not the path
            // travelled: 5 m out and back counts as 0. Reaching the given distance exactly is
            // enough.
            float d = Vector3::Distance(it->second, g->transform()->position());
            if (d < f(a[3])) return fail("it moved " + std::to_string(d) + " m");
        } else if (w == "camera") {
            GameObject* g = e.FindByPath(a[2]);
            if (!g) return fail("no object at that path");
            Camera* cam = Camera::main();
            if (!cam) return fail("no main camera is on");
            // Where the camera is in the object's own frame: x right, y up, z forward.
            const Vector3 p = g->transform()->InverseTransformPoint(cam->transform()->position());
            const std::string at = "the camera is at " + Format(p) + " in its frame";
            if (a[3] == "distance") {
                // Taken between the two world positions, not from p, so the object's scale does
                // not affect it.
                const float d = Vector3::Distance(cam->transform()->position(), g->transform()->position());
                if (d < f(a[4]) || d > f(a[5])) return fail("the camera is " + std::to_string(d) + " m from it");
            } else if (a[3] == "box") {
                const Vector3 lo{f(a[4]), f(a[5]), f(a[6])}, hi{f(a[7]), f(a[8]), f(a[9])};
                // Either corner may hold the larger value on an axis: 2 and -2 span -2 to 2. The
                // faces themselves count as inside.
                for (int i = 0; i < 3; ++i)
                    if (p[i] < std::min(lo[i], hi[i]) || p[i] > std::max(lo[i], hi[i])) return fail(at);
            } else {
                // Check lets no other form but "inside" get here. It tests the mesh's bounds, not
                // its triangles, so a gap in the shape still counts as inside.
                auto* mesh = g->GetComponent<MeshFilter>();
                if (!mesh || !mesh->sharedMesh()) return fail("the object has no mesh to be inside");
                if (!mesh->sharedMesh()->bounds().Contains(p)) return fail(at);
            }
        } else if (w == "pref") {
            const std::string& key = a[3];
            // Tested first because the defaults passed below would otherwise let an absent key
            // match 0 or an empty string.
            if (!PlayerPrefs::HasKey(key)) return fail("the key is not stored");
            if (a[2] == "int") {
                int v = PlayerPrefs::GetInt(key, 0);
                // The comparison is made in double, which holds every 32-bit int exactly.
                if (v != std::strtod(a[4].c_str(), nullptr)) return fail("it is " + std::to_string(v));
            } else if (a[2] == "float") {
                float v = PlayerPrefs::GetFloat(key, 0);
                // The tolerance grows with the stored value: 0.0001 up to 1, and 0.005 for 50.
                if (std::fabs(v - f(a[4])) > 1e-4f * std::max(1.0f, std::fabs(v))) return fail("it is " + std::to_string(v));
            } else {
                std::string v = PlayerPrefs::GetString(key, "");
                if (v != a[4]) return fail("it is \"" + v + "\"");
            }
        }
    }
    return true;
}

}  // namespace engine

#pragma once
// Scenarios: small text files of timed input actions and checks, played against a running engine.
// One line each:  <time> <command> [arguments]   ('#' starts a comment; quote arguments with spaces)
// <time> is game seconds since the start, or "+<s>" after the previous line's time. Commands:
//   key down|up <KeyCode>               touch down|move <id> <x> <y>   touch up <id>
//   mouse move <x> <y>                  mouse down|up <button>         axis <name> <value>|off
//   tap <object path>                   a press and release on a widget (needs the widget toolkit)
//   load <scene>                        quit
//   clock days <n>                      the calendar the game reads is n days from today's (whole days)
//   mark <object path>                  remember where the object is, for "expect moved"
//   expect scene <name>                 expect active|inactive|exists|missing <object path>
//   expect text <object path> <text>    expect log <text>    (a console line containing it so far)
//   expect moved <object path> <metres> (at least that far from where it was marked)
//   expect pref int|float|string <key> <value>
// And by what a player sees, without object paths:
//   tap-text <text>                     taps the topmost shown, enabled button whose label shows it
//                                       (not one that something else covers)
//   expect shown|not-shown <text>       some shown label contains it (or none does)
//   expect record <key> <field> <value> a field of the record stored under key (numbers as numbers)
//   screenshot <file>                   the frame as a PNG, where something draws (else a note)
// And where the main camera is, against an object (in its frame: x right, y up, z forward):
//   expect camera <object path> inside                  within the bounds of the object's mesh
//   expect camera <object path> distance <min> <max>    metres from the object's origin
//   expect camera <object path> box <x0> <y0> <z0> <x1> <y1> <z1>
// A line that cannot be read is an error naming the file and line; a failed check names its line.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Vector3.h"

namespace engine {

class Engine;
class GameObject;

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Scenario {
public:
    struct Step {
        double time = 0;
        int line = 0;
        std::string text;
        std::vector<std::string> args;
    };

    // The latest time a line may have: one day of game time.
    static constexpr double kMaxTime = 86400;

    // Throws ScenarioError "<file>:<line>: <why>" for a line it cannot read.
    static Scenario Parse(const std::string& text, const std::string& fileName);
    static Scenario Load(const std::string& path);

    // Runs the steps that are due at the engine's current game time. Returns false once a check
    // failed (failure() tells which); the console lines seen so far are kept for "expect log".
    bool RunDue(Engine& e);
    bool Finished() const { return next_ >= steps_.size(); }
    double LastTime() const { return steps_.empty() ? 0 : steps_.back().time; }
    const std::string& failure() const { return failure_; }
    void SeeLogLine(const std::string& line) { log_.push_back(line); }

    static std::vector<std::string> Tokenize(const std::string& line, bool& ok);

    // Records are the game's: it lends the scenario the reading of a stored record's text into its
    // fields (a JSON object), throwing std::exception with the reason for text it cannot read.
    using RecordReader = std::function<nlohmann::json(const std::string& stored)>;
    void SetRecordReader(RecordReader r) { readRecord_ = std::move(r); }
    // Whoever draws the frames writes one to a PNG file; false (with why) when it cannot.
    using ScreenshotTaker = std::function<bool(const std::string& file, std::string& why)>;
    void SetScreenshotTaker(ScreenshotTaker t) { screenshot_ = std::move(t); }

private:
    bool Run(Engine& e, const Step& s);
    std::string file_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::string failure_;
    std::vector<std::string> log_;
    std::map<std::string, Vector3> marks_;
    RecordReader readRecord_;
    ScreenshotTaker screenshot_;
};

}  // namespace engine

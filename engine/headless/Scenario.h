#pragma once
// Scenarios: small text files of timed input actions and checks, played against a running engine.
// One line each:  <time> <command> [arguments]   ('#' starts a comment; quote arguments with spaces)
// <time> is game seconds since the start, or "+<s>" after the previous line's time. Commands:
//   key down|up <KeyCode>               touch down|move <id> <x> <y>   touch up <id>
//   mouse move <x> <y>                  mouse down|up <button>         axis <name> <value>|off
//   tap <object path>                   a press and release on a widget (needs the widget toolkit)
//   load <scene>                        quit
//   mark <object path>                  remember where the object is, for "expect moved"
//   expect scene <name>                 expect active|inactive|exists|missing <object path>
//   expect text <object path> <text>    expect log <text>    (a console line containing it so far)
//   expect moved <object path> <metres> (at least that far from where it was marked)
//   expect pref int|float|string <key> <value>
// A line that cannot be read is an error naming the file and line; a failed check names its line.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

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

private:
    bool Run(Engine& e, const Step& s);
    std::string file_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::string failure_;
    std::vector<std::string> log_;
    std::map<std::string, Vector3> marks_;
};

}  // namespace engine

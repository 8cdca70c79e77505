/*
 * Turns a named event into a console line, a history entry and a notification to listeners, in
 * that order, so a handler of sent already finds the event in the history.
 */
#include "engine/services/Analytics.h"

namespace engine {

bool Analytics::CustomEvent(std::string name, std::vector<std::pair<std::string, std::string>> parameters) {
    return Current().Send({std::move(name), std::move(parameters), Now()});
}

bool Analytics::Send(AnalyticsEvent e) {
    if (e.name.empty()) {
        Say("an event without a name is dropped");
        return false;
    }
    std::string line = e.name;
    for (auto& [k, v] : e.parameters) line += " " + k + "=" + v;
    Say(line);
    history_.push_back(std::move(e));
    // One event is added per call, so removing one is enough: the 257th pushes out the first.
    if (history_.size() > kHistory) history_.pop_front();
    const AnalyticsEvent& last = history_.back();
    Guarded("event handler", [&] { sent.Raise(last); });
    return true;
}

}  // namespace engine

#pragma once
// The analytics service's custom events: a name with text parameters. Each event is written to the
// console ("analytics: DailyGift DAY=3"), raised on `sent` and kept in a short history.
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/services/ServiceSystem.h"

namespace engine {

struct AnalyticsEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
    double time = 0;  // real time of the engine when it was sent
};

class Analytics : public ServiceSystem {
  public:
    static constexpr std::size_t kHistory = 256;

    Analytics() : ServiceSystem("analytics") {}
    static Analytics& Current() { return Engine::Current().System<Analytics>(); }

    // False (and nothing is sent) for an event without a name.
    static bool CustomEvent(std::string name,
                            std::vector<std::pair<std::string, std::string>> parameters = {});

    const std::deque<AnalyticsEvent>& history() const { return history_; }
    Event<void(const AnalyticsEvent&)> sent;

  private:
    bool Send(AnalyticsEvent e);
    std::deque<AnalyticsEvent> history_;
};

}  // namespace engine

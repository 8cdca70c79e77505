#pragma once
// What the driving bot does to run a timed event, as a player would: drive to the start marker of the
// offered event of the kind (along the event's approach points when it has them), answer the start
// question with the popup's start button, then drive through the time start gate, the checkpoints in
// their order and the finish. Each frame it says where to drive and how fast, or to hold still.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Vector3.h"
#include "game/data/Vardo.h"

class EventTypes;

class BotEventRun {
  public:
    enum class Step { ToStart, Question, Course, Finished, TimedOut };
    struct Order {
        bool hold = true;
        engine::Vector3 target;
        float maxKmh = 0;
    };
    // A gate counts as reached this close; the bot then aims through it.
    static constexpr float kThroughDistance = 7, kThroughAim = 12;
    // A player reads the question for a moment before answering.
    static constexpr float kReadSeconds = 0.8f;

    explicit BotEventRun(Vardo::GameMode kind);

    // The order for this frame, from where the car is.
    Order Next(const engine::Vector3& car, float dt);
    Step step() const { return step_; }
    Vardo::GameMode kind() const { return kind_; }
    static const char* StepName(Step s);

  private:
    EventTypes* Event() const;
    Order ToStart(EventTypes& event, const engine::Vector3& car);
    Order Course(EventTypes& event, const engine::Vector3& car);
    Order Through(const engine::Transform& gate, const engine::Vector3& car, float kmh) const;
    void Answer(float dt);
    void Say(Step s);

    Vardo::GameMode kind_;
    Step step_ = Step::ToStart;
    int approach_ = 0;
    float reading_ = 0;
    engine::ScopedConnection finished_, timedOut_, restarted_;
};

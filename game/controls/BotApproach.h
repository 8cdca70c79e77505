#pragma once
// The way to an event's start marker for the driving bot, from the map's spawn: points in driving
// order, on the event's object.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Vector3.h"

class BotApproach : public engine::Component {
  public:
    std::vector<engine::Vector3> waypoints;
};

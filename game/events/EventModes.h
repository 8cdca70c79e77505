#pragma once
// What an event of each kind asks and pays: its time limit, the seconds left that earn the time star,
// and the reward figures. A run starts at one star; enough time left adds one, no damage at all adds
// another. The pay is the base reward, plus coins per second left and per star, less the damage cost
// (capped). Rock climbing also takes seconds off the clock for each cone hit.
#include "engine/core/Component.h"
#include "game/data/Vardo.h"

class EventMode : public engine::Component {
  public:
    // Damage taken during the run.
    float damageAmount = 0;
    Vardo::Star star = Vardo::Star::ONE;
    // Seconds left on the clock at the finish.
    float succesTime = 0;
    int starTime = 0;
    int timeLimit = 0;
    float successPrice = 0;
    float timeMultiplier = 0;
    float damageMultiplier = 0;
    float starMultiplier = 0;
    float maxDamagePrice = 0;

    void Awake() override { ResetRun(); }
    void OnEnable() override;

    // Rates the run that just finished and works out its pay; once per finish.
    Vardo::levelprice Succes();
    void ResetRun();
};

class HillClimbing : public EventMode {};

class Race : public EventMode {};

class RockClimbing : public EventMode {
  public:
    // Seconds taken off the clock for each cone hit.
    int collisionTime = 0;

    void ConiCollision();
};

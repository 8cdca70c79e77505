/*
 * Offers one event of each kind per map, runs the countdown shared by them and passes game-wide
 * events such as restart and exit to listeners. BuildLists sorts the child events by kind and
 * index, and the indices stored in DB pick the one offered from each list. A start trigger narrows
 * the view to one kind, StartTime and StopTime run the clock, and On_NextLevel moves the stored
 * index on. The timer's thread touches only the countdown and two flags, which Update turns into
 * display and game over on the frame side.
 */
#include "game/events/GameEventManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/data/DB.h"
#include "game/events/EventModes.h"
#include "game/events/EventTypes.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/events/TimeView.h"
#include "game/vehicle/DamageSystem.h"

using namespace engine;
using Vardo::GameMode;

namespace {

// An index outside the list, including any index into an empty one, gives null, so callers need
// only a null check.
GameObject* At(const std::vector<Ref<GameObject>>& list, int index) {
    if (index < 0 || index >= int(list.size())) return nullptr;
    return list[std::size_t(index)].get();
}

void SetActive(const std::vector<Ref<GameObject>>& list, int index, bool active) {
    if (GameObject* g = At(list, index)) g->SetActive(active);
}

std::string IndexText(int index, std::size_t count) {
    return std::to_string(index + 1) + "/" + std::to_string(count);
}

}  // namespace

void GameEventManager::OnEnable() {
    // Damage counts only while the clock runs: knocks before the start gate, during a pause or
    // after the finish cost nothing.
    Listen(DamageSystem::CarOnDamage, [this](float amount, const std::string& key) {
        if (TimerisActive) AddDamage(amount, key);
    });
    Listen(OnStartTrigger::startTrigger, [this](GameMode mode) { OnStartTrigger_startTrigger(mode); });
    Listen(OnFinishTrigger::finishTrigger, [this](GameMode) { StopTime(); });
    // Does nothing until BuildLists has run; when the manager is enabled again later, it refreshes
    // what is offered.
    CheckEvents();
    // The clock exists from now on, stopped until the car passes an event's time start gate.
    timer = PeriodicTimer([this] { OnTick(); }, kTickMs, kTickMs);
    timer.Change(PeriodicTimer::Infinite, PeriodicTimer::Infinite);
}

void GameEventManager::OnDisable() {
    StopListening();
    timer.Dispose();
    TimerisActive = false;
}

void GameEventManager::Start() {
    BuildLists();
}

void GameEventManager::BuildLists() {
    // On the first build the lists are still empty and built_ is false, so the indices are read
    // without a range check. CheckEvents at the end reads them again and checks them.
    LoadCurrentEvent();
    hillClimbingsList.clear();
    rockClimbingsList.clear();
    racingList.clear();
    Transform* t = transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        auto* types = child->GetComponent<EventTypes>();
        if (!types) continue;
        switch (types->gameMode) {
            case GameMode::HILLCLIMBING:
                hillClimbingsList.emplace_back(child);
                break;
            case GameMode::RACING:
                racingList.emplace_back(child);
                break;
            case GameMode::ROCKCLIMBING:
                rockClimbingsList.emplace_back(child);
                break;
        }
    }
    // Neighbours swap only when the later one has the strictly smaller index: equal indices keep
    // their order among the children.
    auto order = [](std::vector<Ref<GameObject>>& list) {
        // The component is there for each entry, since only children that have it were added.
        auto index = [](const Ref<GameObject>& g) { return g->GetComponent<EventTypes>()->EventIndex; };
        // Each pass carries the largest remaining index to the end: 3, 1, 2 becomes 1, 2, 3 in the
        // first. Writing pass + 1 on the left keeps an empty list from wrapping the unsigned size
        // below zero.
        for (std::size_t pass = 0; pass + 1 < list.size(); ++pass)
            for (std::size_t i = 0; i + 1 < list.size() - pass; ++i)
                if (index(list[i + 1]) < index(list[i])) std::swap(list[i], list[i + 1]);
    };
    order(hillClimbingsList);
    order(rockClimbingsList);
    order(racingList);
    // Has to be set before CheckEvents, which returns early without it.
    built_ = true;
    CheckEvents();
}

void GameEventManager::LoadCurrentEvent() {
    // A stored index past its list (the map lost events since it was stored) offers the first event.
    auto read = [this](const std::string& key, const std::vector<Ref<GameObject>>& list, const char* kind) {
        int index = DB::LoadInt(key + std::to_string(mapId));
        // With four events, a stored 5 is logged and read as 0. The stored value itself is not
        // rewritten here.
        if (built_ && !list.empty() && (index < 0 || index >= int(list.size()))) {
            Debug::LogWarning("GameEventManager: stored " + key + std::to_string(mapId) + " = " +
                              std::to_string(index) + " is outside the map's " + std::to_string(list.size()) +
                              " " + kind + " events; the first is offered");
            index = 0;
        }
        return index;
    };
    currentHillClimbing = read(kHillKey, hillClimbingsList, "hill-climbing");
    currentRockClimbing = read(kRockKey, rockClimbingsList, "rock-climbing");
    currentRacing = read(kRacingKey, racingList, "racing");
}

void GameEventManager::CheckEvents() {
    // Before the lists exist there is nothing to show or to check the indices against.
    if (!built_) return;
    LoadCurrentEvent();
    for (auto* list : {&hillClimbingsList, &rockClimbingsList, &racingList})
        for (auto& g : *list)
            if (g) g->SetActive(false);
    ShowOffered(true, true, true);
}

// Touches only the current entry of each list; the others stay hidden as CheckEvents left them.
void GameEventManager::ShowOffered(bool hill, bool rock, bool racing) {
    SetActive(rockClimbingsList, currentRockClimbing, rock);
    SetActive(racingList, currentRacing, racing);
    SetActive(hillClimbingsList, currentHillClimbing, hill);
}

// Keeps the chosen kind on view and hides the other two offers. The gameMode set here decides
// which event later calls to StartTime, StopTime, AddDamage and On_NextLevel work on. The clock
// does not start yet.
void GameEventManager::OnStartTrigger_startTrigger(GameMode gameModelocal) {
    gameMode = gameModelocal;
    ShowOffered(gameModelocal == GameMode::HILLCLIMBING, gameModelocal == GameMode::ROCKCLIMBING,
                gameModelocal == GameMode::RACING);
    eventisActive = true;
    penalty_ = 0;
}

void GameEventManager::OnTick() {
    // On the clock's thread: only the countdown and the flags.
    if (currentTime.load() <= 0) {
        gameOver = true;
        return;
    }
    // From 1 the count drops to 0 and is shown; only the following tick finds 0 and reports game
    // over, so the last zero stays visible for one period.
    --currentTime;
    time = true;
}

void GameEventManager::Update() {
    // Ticks that pile up between two frames lead to one write, with the latest value.
    if (time.exchange(false) && TimeView::Instance) TimeView::Instance->WriteTime(currentTime);
    if (gameOver.exchange(false)) {
        // The tick that found no time left stops the clock; the event itself ends it (StopTime).
        timer.Change(PeriodicTimer::Infinite, PeriodicTimer::Infinite);
        onGameOver.Raise();
    }
}

void GameEventManager::On_GameOver() {
    onGameOver.Raise();
    // Keeps On_Continue from setting the clock going again for an event that is over.
    eventisActive = false;
}

void GameEventManager::On_Exit() {
    // Brings back the offers of the other kinds, which were hidden when this event was chosen.
    ShowOffered(true, true, true);
    onExit.Raise();
    eventisActive = false;
}

void GameEventManager::On_Pause() {
    onPause.Raise();
    if (TimerisActive) {
        // StopTime clears TimerisActive, so opening the settings during a pause skips this block
        // and TimerisStopped stays set for a single resume.
        StopTime();
        TimerisStopped = true;
    }
}

void GameEventManager::On_Setting() {
    onSetting.Raise();
    if (TimerisActive) {
        StopTime();
        TimerisStopped = true;
    }
}

void GameEventManager::On_Continue() {
    onContinue.Raise();
    // Only a clock halted by a pause or the settings resumes; a car still waiting before the start
    // gate does not get its clock started by this.
    if (TimerisStopped) {
        if (eventisActive) StartTime();
        TimerisStopped = false;
    }
}

void GameEventManager::On_Restart() {
    penalty_ = 0;
    // The listeners reload the time limit and put the course back first; StopTime then leaves the
    // clock halted and the checkpoints' start state off. TimerisStopped is cleared so that a later
    // continue does not start the clock before the gate.
    onRestart.Raise();
    TimerisStopped = false;
    StopTime();
}

void GameEventManager::On_NextLevel() {
    // Moves on before raising the event, so listeners that ask for the current event get the next
    // one.
    SetCurrentEvents(gameMode);
    onNextLevel.Raise();
    eventisActive = false;
}

void GameEventManager::StartTime() {
    if (EventTypes* e = GetEvent(gameMode)) e->SetCheckPointsStart(true);
    timer.Change(kTickMs, kTickMs);
    TimerisActive = true;
}

void GameEventManager::StopTime() {
    if (EventTypes* e = GetEvent(gameMode)) e->SetCheckPointsStart(false);
    timer.Change(PeriodicTimer::Infinite, PeriodicTimer::Infinite);
    // Discards a tick not yet shown, so the display is not written after the stop.
    time = false;
    TimerisActive = false;
}

void GameEventManager::SetPenalty(int amount) {
    // If a tick slips in, the exchange fails and reloads now. With 50 left and a penalty of 10, a
    // tick to 49 makes the second try store 39.
    int now = currentTime.load();
    // The clock's thread may tick in between: take the seconds off whatever is left then.
    while (!currentTime.compare_exchange_weak(now, std::max(0, now - amount))) {
    }
    // Adds the full amount even if the clock held less: 3 seconds left and a penalty of 5 give a
    // clock of 0 and 5 more here.
    penalty_ += amount;
}

GameObject* GameEventManager::GetEventTransform(GameMode gamemode) const {
    switch (gamemode) {
        case GameMode::ROCKCLIMBING:
            return At(rockClimbingsList, currentRockClimbing);
        case GameMode::RACING:
            return At(racingList, currentRacing);
        default:
            return At(hillClimbingsList, currentHillClimbing);
    }
}

// Resolves to the event offered at the moment of the call, so the answer changes once
// SetCurrentEvents has moved the index on.
EventTypes* GameEventManager::GetEvent(GameMode gamemode) const {
    GameObject* g = GetEventTransform(gamemode);
    return g ? g->GetComponent<EventTypes>() : nullptr;
}

EventMode* GameEventManager::GetEventMode(GameMode gamemode) const {
    GameObject* g = GetEventTransform(gamemode);
    if (!g) return nullptr;
    switch (gamemode) {
        case GameMode::ROCKCLIMBING:
            return g->GetComponent<RockClimbing>();
        case GameMode::RACING:
            return g->GetComponent<Race>();
        default:
            return g->GetComponent<HillClimbing>();
    }
}

std::string GameEventManager::GetHillClimbingIndex() const {
    return IndexText(currentHillClimbing, hillClimbingsList.size());
}

std::string GameEventManager::GetRacingIndex() const {
    return IndexText(currentRacing, racingList.size());
}

std::string GameEventManager::GetRockIndex() const {
    return IndexText(currentRockClimbing, rockClimbingsList.size());
}

std::string GameEventManager::GetIndex(GameMode gamemode) const {
    switch (gamemode) {
        case GameMode::ROCKCLIMBING:
            return GetRockIndex();
        case GameMode::RACING:
            return GetRacingIndex();
        default:
            return GetHillClimbingIndex();
    }
}

void GameEventManager::SetCurrentEvents(GameMode gamemode) {
    // The events are put to rest while the indices still point at them; after the advance GetEvent
    // would return the next one instead.
    LoadCurrentEvent();
    for (GameMode kind : {GameMode::ROCKCLIMBING, GameMode::RACING, GameMode::HILLCLIMBING})
        if (EventTypes* e = GetEvent(kind)) e->EventOk();
    // Wraps after the last event: with seven, index 6 goes to 0. An empty list also gives 0.
    auto advance = [](int& index, std::size_t count) { index = index + 1 < int(count) ? index + 1 : 0; };
    switch (gamemode) {
        case GameMode::ROCKCLIMBING:
            advance(currentRockClimbing, rockClimbingsList.size());
            break;
        case GameMode::RACING:
            advance(currentRacing, racingList.size());
            break;
        case GameMode::HILLCLIMBING:
            advance(currentHillClimbing, hillClimbingsList.size());
            break;
    }
    const std::string id = std::to_string(mapId);
    DB::SaveInt(currentRockClimbing, kRockKey + id);
    DB::SaveInt(currentRacing, kRacingKey + id);
    DB::SaveInt(currentHillClimbing, kHillKey + id);
    // Reads the indices back from DB, so the saves above have to come first or the advance would
    // be lost.
    CheckEvents();
}

void GameEventManager::AddDamage(float damage, const std::string& resultkey) {
    // Damage reported under other keys is ignored, so it reaches neither the run's total nor the
    // popup.
    if (resultkey != DamageSystem::kResultKey) return;
    float price = 0;
    if (EventMode* mode = GetEventMode(gameMode)) {
        mode->damageAmount += damage;
        // Prices this knock alone, without the cap that Succes applies to the whole run. With no
        // mode component found, the popup is given 0.
        price = mode->damageMultiplier * damage;
    }
    if (DamagePopup::Instance) DamagePopup::Instance->ShowDamage(price);
}

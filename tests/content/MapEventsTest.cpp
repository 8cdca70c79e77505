// The maps' timed events from events.json: what a broken event file says, and the event trees
// Stone Ridge and Mud Valley are built with.
#include <gtest/gtest.h>

#include "content/maps/MapEvents.h"
#include "engine/core/Transform.h"
#include "game/events/CheckPoints.h"
#include "game/events/Coni.h"
#include "game/events/EventModes.h"
#include "game/events/EventTypes.h"
#include "game/events/GameEventManager.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/events/StartTrigger.h"
#include "game/flow/FlowFixture.h"
#include "game/garage/LevelSystem.h"

namespace {

using Vardo::GameMode;

// Checks the maps' timed events twice: first as text given to the parser, then as objects in
// opened scenes. The parser tests start from one good event, break a single value of a copy, and
// expect one error that names the place while the good event survives. The scene tests open a map,
// run two frames and ask GameEventManager for the event and mode of each kind, following them to
// their markers, gates, checkpoints and awards.
const char* kEvent = R"({"name": "E", "kind": "RACING", "index": 0, "marker": [10, 10], "start": [12, 12],
  "timeStart": [14, 14], "checkpoints": [[20, 20]], "finish": [30, 30], "gateWidth": 10, "timeLimit": 60,
  "starTime": 20, "successPrice": 100, "timeMultiplier": 1, "starMultiplier": 10, "damageMultiplier": 1,
  "maxDamagePrice": 50, "levelUp": {"value": 0.25, "id": "E1"}})";

// Puts the good event first and the tested one second, which is why the expected paths say
// events[1].
std::string WithEvent(const std::string& event) {
    return std::string(R"({"Mud_Valley": {"mapId": 3, "events": [)") + kEvent + ", " + event + "]}}";
}

// Changes the first match only. The searched text must occur in s: otherwise find gives npos and
// replace throws std::out_of_range, so a change to kEvent's wording has to be carried into the
// cases as well.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    s.replace(s.find(from), from.size(), to);
    return s;
}

TEST(MapEventsFile, ABrokenEventIsToldByItsPathAndLeftOut) {
    struct Case {
        // Each case has the start of the path to blame and a piece of the explanation. A starTime
        // of 90 fails against the event's own timeLimit of 60, hence the range 0 .. 60. Faults of
        // the event as a whole, such as a missing levelUp, are told by the event's path without a
        // field.
        std::string event, path, problem;
    } cases[] = {
        {Replace(kEvent, "\"RACING\"", "\"DRIFTING\""), "Mud_Valley.events[1].kind", "found \"DRIFTING\""},
        {Replace(kEvent, "\"starTime\": 20", "\"starTime\": 90"), "Mud_Valley.events[1].starTime", "0 .. 60"},
        {Replace(kEvent, "[30, 30]", "[300, 30]"), "Mud_Valley.events[1]",
         "a point outside the map (300, 30)"},
        {Replace(kEvent, ", \"levelUp\": {\"value\": 0.25, \"id\": \"E1\"}", ""), "Mud_Valley.events[1]",
         "levelUp"},
        {Replace(kEvent, "\"marker\": [10, 10]", "\"marker\": [10]"), "Mud_Valley.events[1].marker", "2"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        auto maps = content::ParseMapEvents(WithEvent(c.event), "events.json", errors);
        ASSERT_EQ(errors.size(), 1u) << c.path;
        // rfind with position 0 can match only at the beginning, so this asks whether the error
        // starts with the file name and path.
        EXPECT_EQ(errors[0].rfind("events.json: " + c.path, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
        ASSERT_EQ(maps.count("Mud_Valley"), 1u);
        EXPECT_EQ(maps.at("Mud_Valley").events.size(), 1u) << "the good event stays";
    }
    std::vector<std::string> errors;
    // Valid JSON of the wrong shape gives no maps and a single error, not an exception.
    EXPECT_TRUE(content::ParseMapEvents("[1, 2]", "events.json", errors).empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("events.json"), std::string::npos);
}

class MapEventsScene : public flowtest::FlowTest {};

TEST_F(MapEventsScene, StoneRidgeHasAnEventOfEachKindBuiltAsTheGameNeedsIt) {
    Open("Map_02");
    Frames(2);
    GameEventManager* manager = GameEventManager::Instance.get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->mapId, 2);
    // What differs between the kinds: the number of checkpoints and the one coloured look the
    // start marker shows. The other checks in the loop hold for all three.
    struct Expect {
        GameMode kind;
        int checkpoints;
        const char* look;
    } kinds[] = {{GameMode::HILLCLIMBING, 0, "Red"},
                 {GameMode::ROCKCLIMBING, 3, "Green"},
                 {GameMode::RACING, 4, "Yellow"}};
    for (const Expect& k : kinds) {
        SCOPED_TRACE(Vardo::ToString(k.kind));
        EventTypes* event = manager->GetEvent(k.kind);
        ASSERT_NE(event, nullptr);
        EXPECT_TRUE(event->gameObject()->activeInHierarchy()) << "offered";
        EXPECT_TRUE(event->start->activeInHierarchy());
        EXPECT_FALSE(event->finish->activeSelf()) << "at rest only the start marker shows";
        EXPECT_NE(event->startPosition, nullptr);
        auto* marker = event->start->GetComponentInChildren<OnStartTrigger>();
        ASSERT_NE(marker, nullptr);
        // All three looks are visited, so a second one left switched on fails as surely as a
        // missing one.
        for (const char* look : {"Red", "Green", "Yellow"})
            EXPECT_EQ(marker->transform()->Find(look)->gameObject()->activeSelf(),
                      std::string(look) == k.look)
                << look;
        EXPECT_NE(event->timeStart->GetComponent<StartTrigger>(), nullptr);
        OnFinishTrigger* finish = event->finishTrigger();
        ASSERT_NE(finish, nullptr);
        auto* award = finish->GetComponent<LevelUP>();
        ASSERT_NE(award, nullptr);
        EXPECT_GT(award->_LevelUpVal, 0);
        EXPECT_FALSE(award->_UpGuidID.empty());
        EventMode* mode = manager->GetEventMode(k.kind);
        ASSERT_NE(mode, nullptr);
        // Strictly greater: the star time has to run out before the event itself does.
        EXPECT_GT(mode->timeLimit, mode->starTime);
        // A hill climb has no checkpoints' list: its time start gate arms the finish.
        EXPECT_EQ(event->checkPoints != nullptr, k.checkpoints > 0);
        if (k.checkpoints > 0) {
            EXPECT_EQ(event->checkPoints->transform()->childCount(), std::size_t(k.checkpoints));
        }
    }
    // The rock climb's cones cost seconds.
    EventTypes* rock = manager->GetEvent(GameMode::ROCKCLIMBING);
    EXPECT_GE(rock->prob->GetComponentsInChildren<Coni>(true).size(), 4u);
    // The cast is unchecked and rests on the mode of this kind being a RockClimbing, which is
    // where collisionTime lives.
    EXPECT_GT(static_cast<RockClimbing*>(manager->GetEventMode(GameMode::ROCKCLIMBING))->collisionTime, 0);
}

TEST_F(MapEventsScene, MudValleyHasItsRaceAndNothingOfTheOtherKinds) {
    Open("Mud_Valley");
    Frames(2);
    GameEventManager* manager = GameEventManager::Instance.get();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->GetEvent(GameMode::RACING), nullptr);
    // A kind the map lacks is answered with null, so callers have to test the result before using
    // it.
    EXPECT_EQ(manager->GetEvent(GameMode::HILLCLIMBING), nullptr);
    EXPECT_EQ(manager->GetEvent(GameMode::ROCKCLIMBING), nullptr);
    EXPECT_EQ(manager->GetRacingIndex(), "1/1");
}

}  // namespace

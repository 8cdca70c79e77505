/*
 * Supplies the base class that event tests use to assemble a scene, drive the car through it and
 * read back the outcome. A test calls Begin(), then AddEvent() for each event, then Finish(), so
 * that components wake with their fields and children in place. From then on Pass() carries the
 * one car between a gate and kAway while simulated time runs, and StartEvent() adds the answer to
 * the start question. Shown(), TextOf(), Look() and Stored() read the results. The scene pointers
 * are null until Begin() has filled them.
 */
#pragma once
// A small map of timed events built in code: a game event manager with events of the three kinds
// laid out along x (each with its start marker, time start gate, checkpoints, finish and number
// markers), a floating car with the player car's component, the start question, the clock display, a
// damage popup, the coins, the level and the result panels. The car is driven into a gate by placing
// it inside and letting the physics find the trigger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/data/CarBonus.h"
#include "game/data/DB.h"
#include "game/events/CheckPoints.h"
#include "game/events/Coni.h"
#include "game/events/EventModes.h"
#include "game/events/EventTypes.h"
#include "game/events/GUIEventPopup.h"
#include "game/events/GameEventManager.h"
#include "game/events/GameOverPanel.h"
#include "game/events/OnFinishTrigger.h"
#include "game/events/OnStartTrigger.h"
#include "game/events/PausePanel.h"
#include "game/events/StartTrigger.h"
#include "game/events/SuccessPanelV2.h"
#include "game/events/TimeView.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/LevelSystem.h"
#include "game/garage/MoneyManager.h"
#include "game/vehicle/DamageSystem.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace eventtest {

using engine::GameObject;
using engine::Vector3;
using Vardo::GameMode;

// The numbers an event is judged and paid by. Seconds left times timeMultiplier, stars times
// starMultiplier and successPrice are added up; damage times damageMultiplier is taken off, up to
// maxDamagePrice. starTime is the number of seconds that must be left for the time star.
struct Figures {
    int timeLimit = 60, starTime = 20;
    float successPrice = 100, timeMultiplier = 2, damageMultiplier = 3, starMultiplier = 50,
          maxDamagePrice = 40;
    // Seconds a knocked cone costs; AddEvent() passes it on to rock climbs alone.
    int collisionTime = 5;
};

// The parts of one built event.
struct Built {
    // The pointers refer to scene objects and do not own them. checkpoints stays empty for an
    // event built without any.
    GameObject* root = nullptr;
    EventTypes* types = nullptr;
    EventMode* mode = nullptr;
    GameObject *marker = nullptr, *startPosition = nullptr, *timeStart = nullptr, *finish = nullptr;
    std::vector<GameObject*> checkpoints;
    // Child 0 is the start's own marker, so checkpoint i has child i + 1.
    GameObject* numbers = nullptr;
};

class EventTest : public testsupport::EngineTest {
  protected:
    static constexpr int kMapId = 7;

    // Each test has its own preferences file, so nothing stored by one reaches the next.
    EventTest() { engine::PlayerPrefs::Open(dir.File("prefs.sqlite")); }
    // This body runs before the members are destroyed, so the file is closed before its temporary
    // folder goes.
    ~EventTest() override { engine::PlayerPrefs::Close(); }

    // The position is in world space and is set after the parent, so a child made without one
    // lands at the world origin, not at its parent. A null parent gives a root object.
    static GameObject* Child(GameObject* parent, const std::string& name, const Vector3& at = {}) {
        GameObject* g = GameObject::Create(name);
        if (parent) g->transform()->SetParent(parent->transform(), false);
        g->transform()->SetPosition(at);
        return g;
    }
    static GameObject* Trigger(GameObject* parent, const std::string& name, const Vector3& at) {
        GameObject* g = Child(parent, name, at);
        auto* box = g->AddComponent<engine::BoxCollider>();
        // A trigger reports the car without stopping it. The box is one unit deep and the car
        // three long, so gates ten units apart are not touched together.
        box->SetIsTrigger(true);
        box->SetSize({4, 3, 1});
        return g;
    }

    // Opens the scene's construction; Finish() ends it and wakes everything.
    void Begin() {
        // Objects made from here on wait for EndConstruction() before they wake, which leaves time
        // to fill in their fields.
        e.BeginConstruction();
        spawner = GameObject::Create("Spawner")->AddComponent<SceneCarLoader>();
        spawner->GAME_TYPE = Vardo::GAME_TYPE::MAP;
        manager = GameObject::Create("Events")->AddComponent<GameEventManager>();
        manager->mapId = kMapId;

        car = GameObject::Create("Car");
        car->tag = "Car";
        // The car starts away from the events, so it does not wake inside a gate.
        car->transform()->SetPosition(kAway);
        body = car->AddComponent<engine::Rigidbody>();
        // There is no floor below the car, so gravity would carry it out of reach of the gates.
        body->SetUseGravity(false);
        car->AddComponent<engine::BoxCollider>()->SetSize({1.5f, 1, 3});
        // With no bonus a payout is the event's own; a test that needs one overwrites this before
        // Finish().
        car->AddComponent<CarBonus>()->Bonus = 0;
        player = car->AddComponent<CarPlayer>();
        spawner->LOADED_CAR = car;

        GameObject* ui = GameObject::Create("UI");
        popup = Child(ui, "EventPopup")->AddComponent<GUIEventPopup>();
        popup->Body = Child(popup->gameObject(), "Body");
        view = Child(popup->Body, "View")->AddComponent<GUIEventDataView>();
        view->EventNoLB = Child(view->gameObject(), "No")->AddComponent<engine::UILabel>();
        view->LBTimeOut = Child(view->gameObject(), "TimeOut")->AddComponent<engine::UILabel>();
        popup->gUIEventDataView = view;
        // The body starts hidden, so a later Shown(popup->Body) means that the question was
        // opened.
        popup->Body->SetActive(false);

        timeView = Child(ui, "Time")->AddComponent<TimeView>();
        timeView->timeViewLb = Child(timeView->gameObject(), "Label")->AddComponent<engine::UILabel>();
        timeView->icon = Child(timeView->gameObject(), "Icon");

        // The factory has to be registered before the Load() below asks for it under the same
        // name.
        engine::Templates::Register("Test/DamagePopup", [] {
            GameObject* g = GameObject::Create("DamagePopup");
            g->AddComponent<ShowDamageItem>()->priceLB = g->AddComponent<engine::UILabel>();
            return g;
        });
        damagePopup = Child(ui, "Damage")->AddComponent<DamagePopup>();
        damagePopup->ShowDamageTemplate = engine::Resources::Load("Test/DamagePopup");

        GameObject::Create("Money")->AddComponent<MoneyManager>();
        GameObject::Create("Level")->AddComponent<LevelSystem>();
        success = Child(ui, "Success")->AddComponent<SuccessPanelV2>();
        success->Body = Child(success->gameObject(), "Body");
        success->adButton = Child(success->Body, "Ad");
        // Stars are added in the order they light up: a two-star result shows 0 and 1 and leaves 2
        // hidden.
        for (int i = 0; i < 3; ++i)
            success->Stars.emplace_back(Child(success->Body, "Star" + std::to_string(i)));
        success->TotalPriceLB = Child(success->Body, "Total")->AddComponent<engine::UILabel>();
        success->TimeLB = Child(success->Body, "Time")->AddComponent<engine::UILabel>();
        success->Body->SetActive(false);

        gameOver = Child(ui, "GameOver")->AddComponent<GameOverPanel>();
        gameOver->gameoverPanel = Child(gameOver->gameObject(), "Panel");
        gameOver->gameoverPanel->SetActive(false);
        pause = Child(ui, "Pause")->AddComponent<PausePanel>();
        pause->pausePanelObject = Child(pause->gameObject(), "Panel");
        pause->EventButton = Child(pause->pausePanelObject, "ExitEvent");
        pause->pausePanelObject->SetActive(false);
    }

    // An event of a kind under the manager, at x along the map.
    Built AddEvent(GameMode kind, int eventIndex, int checkpoints, const Figures& f = {},
                   bool withCheckPoints = true) {
        Built b;
        // Counted before the new root is attached, so the events stand at x 0, 100, 200 and so on,
        // too far apart to share a gate.
        const float x = 100.0f * float(manager->transform()->childCount());
        b.root = Child(manager->gameObject(), "Event" + std::to_string(manager->transform()->childCount()),
                       {x, 0, 0});
        b.types = b.root->AddComponent<EventTypes>();
        b.types->gameMode = kind;
        b.types->EventIndex = eventIndex;
        switch (kind) {
            case GameMode::HILLCLIMBING:
                b.mode = b.root->AddComponent<HillClimbing>();
                break;
            case GameMode::RACING:
                b.mode = b.root->AddComponent<Race>();
                break;
            case GameMode::ROCKCLIMBING: {
                auto* rock = b.root->AddComponent<RockClimbing>();
                // This field belongs to RockClimbing, so it is set before the pointer is kept as a
                // plain EventMode. The figures shared by the kinds are written through that base
                // pointer below.
                rock->collisionTime = f.collisionTime;
                b.mode = rock;
                break;
            }
        }
        b.mode->timeLimit = f.timeLimit;
        b.mode->starTime = f.starTime;
        b.mode->successPrice = f.successPrice;
        b.mode->timeMultiplier = f.timeMultiplier;
        b.mode->damageMultiplier = f.damageMultiplier;
        b.mode->starMultiplier = f.starMultiplier;
        b.mode->maxDamagePrice = f.maxDamagePrice;

        GameObject* start = Child(b.root, "Start", {x, 0, 0});
        // At z 10 the car touches neither the marker at 0 nor the time start gate at 20, so being
        // placed here sets off nothing.
        b.startPosition = Child(start, "StartPosition", {x, 0, 10});
        b.marker = Trigger(start, "Marker", {x, 0, 0});
        b.marker->AddComponent<OnStartTrigger>();
        GameObject* finish = Child(b.root, "Finish", {x, 0, 80});
        b.finish = Trigger(finish, "Gate", {x, 0, 80});
        b.finish->AddComponent<OnFinishTrigger>();
        auto* award = b.finish->AddComponent<LevelUP>();
        award->_LevelUpVal = 0.25f;
        // The x makes the id differ between events: "finish-0", "finish-100".
        award->_UpGuidID = "finish-" + std::to_string(int(x));
        GameObject* props = Child(b.root, "Props", {x, 0, 0});
        b.numbers = Child(props, "Numbers", {x, 0, 0});
        // Takes index 0 among the number markers, which Look() relies on.
        Child(b.numbers, "Start");
        b.timeStart = Trigger(b.root, "TimeStart", {x, 0, 20});
        b.timeStart->AddComponent<StartTrigger>();
        // Here the event has no CheckPoints component at all, unlike a count of 0, which leaves an
        // empty list.
        if (!withCheckPoints) return b;
        GameObject* list = Child(b.root, "CheckPoints", {x, 0, 0});
        list->AddComponent<CheckPoints>();
        for (int i = 0; i < checkpoints; ++i) {
            // Checkpoints stand at z 30, 40, 50 and on. A sixth would land on the finish at 80, so
            // five is the most that fits.
            const Vector3 at{x, 0, 30.0f + 10.0f * float(i)};
            GameObject* cp = Trigger(list, "CP" + std::to_string(i), at);
            // Must stay the first child, since it is looked up by index as the respawn point.
            Child(cp, "Respawn", at + Vector3{0, 0, 2});
            cp->AddComponent<CheckPoint>()->Numbers = b.numbers;
            GameObject* number = Child(b.numbers, "CP" + std::to_string(i));
            // Waiting is child 0 and Passed is child 1; Look() reads them by these positions.
            Child(number, "Waiting");
            Child(number, "Passed");
            b.checkpoints.push_back(cp);
        }
        return b;
    }

    void Finish() {
        e.EndConstruction();
        // Two frames let the woken components do their first work before a test looks at them.
        Frames(2);
        // The car is the test's own: the spawner brings none.
        spawner->CancelInvoke();
    }

    // The car drives into the object's trigger and out again.
    void Pass(GameObject* gate) {
        // Each stay lasts 0.1 s, six frames, so the physics can notice the overlap. Leaving again
        // matters as much: without it a second Pass() of the same gate would be no new entry.
        car->transform()->SetPosition(gate->transform()->position());
        Seconds(0.1);
        car->transform()->SetPosition(kAway);
        Seconds(0.1);
    }
    // Into the start marker, and the start question answered.
    void StartEvent(const Built& b) {
        Pass(b.marker);
        // A failed ASSERT leaves this helper alone, and the calling test goes on.
        ASSERT_TRUE(popup->Body->activeSelf()) << "the start question is open";
        popup->OnClickStartEvent();
        Frames(2);
    }
    // Counts hidden parents too, so a marker under a switched-off event is not shown. A null
    // object gives false.
    bool Shown(GameObject* g) const { return g && g->activeInHierarchy(); }
    static std::string TextOf(const engine::UILabel* l) { return l ? l->text() : "<no label>"; }
    // The number marker's looks of a checkpoint: "waiting", "passed" or "?".
    std::string Look(const Built& b, int index) const {
        // The start marker comes first, so checkpoint 0 is read from child 1.
        engine::Transform* m = b.numbers->transform()->GetChild(std::size_t(index + 1));
        bool waiting = m->GetChild(0)->gameObject()->activeSelf(),
             passed = m->GetChild(1)->gameObject()->activeSelf();
        // Both looks on, or both off, give "?", so a half-switched marker fails either comparison.
        return waiting && !passed ? "waiting" : passed && !waiting ? "passed" : "?";
    }
    Vector3 Stored(const std::string& key) const { return DB::GetPosition(key).pos; }

    // Events begin at x 0 and z 0, so this place is clear of every gate.
    static inline const Vector3 kAway{-500, 0, -500};

    testsupport::TempDir dir;
    GameEventManager* manager = nullptr;
    SceneCarLoader* spawner = nullptr;
    GameObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    CarPlayer* player = nullptr;
    GUIEventPopup* popup = nullptr;
    GUIEventDataView* view = nullptr;
    TimeView* timeView = nullptr;
    DamagePopup* damagePopup = nullptr;
    SuccessPanelV2* success = nullptr;
    GameOverPanel* gameOver = nullptr;
    PausePanel* pause = nullptr;
};

}  // namespace eventtest

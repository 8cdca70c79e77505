#pragma once
// A headless engine with a fresh preferences store and the game's content registered: scenes load
// by name, and labels are read by object path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/core/Settings.h"
#include "engine/ui/Widgets.h"
#include "game/flow/DontDestroyedObj.h"
#include "game/flow/SCENES.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace flowtest {

class FlowTest : public testsupport::EngineTest {
  protected:
    FlowTest() {
        engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
        engine::Application::SetPersistentDataPath(dir.Path().string());
        engine::Settings::UnsetAll();
        content::RegisterContent();
        SCENES::OPEN_NAME.clear();
        DontDestroyedObj::created = false;
        DontDestroyNetworkItem::created = false;
    }
    ~FlowTest() override {
        engine::Settings::UnsetAll();
        engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    }

    // Loads a scene and runs until it is active.
    void Open(const std::string& scene) {
        e.LoadSceneAsync(scene, true);
        ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == scene; }, 1)) << scene;
    }
    std::string ActiveScene() const { return e.activeScene() ? e.activeScene()->name() : ""; }
    engine::GameObject* At(const std::string& path) const { return e.FindByPath(path); }
    std::string Text(const std::string& path) const {
        auto* g = At(path);
        auto* l = g ? g->GetComponent<engine::UILabel>() : nullptr;
        return l ? l->text() : "<no label at " + path + ">";
    }
    bool Active(const std::string& path) const {
        auto* g = At(path);
        return g && g->activeInHierarchy();
    }
    // Runs until the label at path shows text; the game time then, or -1.
    double TimeWhenText(const std::string& path, const std::string& text, double maxSeconds) {
        if (!e.RunUntil([&] { return Text(path) == text; }, maxSeconds)) return -1;
        return e.clock.time;
    }

    testsupport::TempDir dir;
};

}  // namespace flowtest

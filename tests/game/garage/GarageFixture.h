#pragma once
// A headless engine with a fresh preferences store, for the coin, level, popup and widget components.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace garagetest {

class GarageTest : public testsupport::EngineTest {
  protected:
    GarageTest() { engine::PlayerPrefs::Open(dir.File("prefs.sqlite")); }
    ~GarageTest() override { engine::PlayerPrefs::Close(); }

    // Builds objects with build(), then lets them wake and run their first frame.
    template <class F>
    auto Build(F&& build) {
        e.BeginConstruction();
        auto made = build();
        e.EndConstruction();
        Frames(1);
        return made;
    }

    testsupport::TempDir dir;
};

}  // namespace garagetest

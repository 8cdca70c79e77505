/*
 * Test classes derive from EngineTest, step its engine with Frames or Seconds, and search the
 * captured lines with ConsoleHas.
 */
#pragma once
// A fresh headless engine per test, with the console captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        engine::Debug::SetEcho(false);
        sink_ = engine::Debug::AddSink([this](engine::LogType, std::string_view l) { console.emplace_back(l); });
    }
    ~EngineTest() override {
        // The sink writes to console through this, so it must go before the members are destroyed;
        // the destructor body runs ahead of that.
        engine::Debug::RemoveSink(sink_);
        engine::Debug::SetEcho(true);
    }
    void Frames(int n) { e.RunFrames(n); }
    void Seconds(double s) { e.RunSeconds(s); }
    bool ConsoleHas(const std::string& part) const {
        for (auto& l : console)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> console;
    engine::Engine e;

private:
    int sink_ = 0;
};

}  // namespace testsupport

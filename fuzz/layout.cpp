// UI layouts are data files: a layout must be read and built into widgets, or refused with a line
// naming the file, the path and what was expected, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "content/Content.h"
#include "engine/core/DataFile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

namespace {

struct Setup {
    engine::Engine engine{[] {
        engine::EngineOptions o;
        o.headless = true;
        return o;
    }()};
    engine::GameObject* root = nullptr;
    Setup() {
        engine::Debug::SetEcho(false);
        content::RegisterContent();
        root = engine::CreateUIRoot();
        engine.Frame();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        engine::UILayout layout = engine::UILayout::Parse(text, "fuzz.json");
        // Every action a button may name runs nothing here.
        for (engine::GameObject* g : layout.Build(setup.root)) engine::Destroy(g);
    } catch (const engine::DataError& e) {
        if (e.file() != "fuzz.json") __builtin_trap();
    }
    setup.engine.Frame();
    return 0;
}

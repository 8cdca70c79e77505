/*
 * Loads a scenario and hands it a reader that turns stored save text into JSON, and writes the
 * renderer's last frame to disk as PNG; both report failure by returning false.
 */
#include "app/GameScenario.h"

#include <cstdio>
#include <fstream>

#include "engine/render/gl/GlRenderer.h"
#include "game/data/RecordCodec.h"

namespace app {

bool LoadGameScenario(const std::string& path, std::optional<engine::Scenario>& scenario) {
    scenario.reset();
    if (path.empty()) return true;
    try {
        scenario = engine::Scenario::Load(path);
    } catch (const engine::ScenarioError& e) {
        std::fprintf(stderr, "rutmark: %s\n", e.what());
        return false;
    }
    // The stored text passes through base64, the record codec and JSON in turn. A stream that
    // decodes to no record throws instead of reading as an empty one.
    scenario->SetRecordReader([](const std::string& stored) {
        auto record = RecordCodec::Decode(RecordCodec::FromBase64(stored));
        if (!record) throw RecordCodec::RecordError("the stream holds no save record");
        return nlohmann::json::parse(RecordCodec::ToJson(*record));
    });
    return true;
}

bool WriteFramePng(engine::GlRenderer& renderer, const std::string& file, std::string& why) {
    auto picture = renderer.ReadFrame();
    std::vector<std::uint8_t> png = picture ? picture->EncodeToPNG() : std::vector<std::uint8_t>{};
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    out.close();
    // Tested after the close, so a failed final flush counts as well.
    if (png.empty() || !out) {
        why = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace app

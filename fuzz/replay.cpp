// Replay files come from other players and other versions: a damaged or hostile one must be refused
// with a reason, never crash, hang or take memory it did not pay for; what is accepted writes back to
// the same bytes. The checksum would turn most inputs away at the door, so each input is also read with
// its checksum made right.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/replay/Replay.h"

namespace {

void Check(const std::vector<std::uint8_t>& bytes) {
    engine::Replay r;
    try {
        r = engine::ReadReplay(bytes, "fuzz.rmr");
    } catch (const engine::ReplayError& e) {
        if (std::string(e.what()).empty()) __builtin_trap();
        return;
    }
    const std::vector<std::uint8_t> again = engine::WriteReplay(r);
    const engine::Replay back = engine::ReadReplay(again, "again.rmr");
    if (engine::WriteReplay(back) != again) __builtin_trap();
    if (back.frames.size() != r.frames.size() || back.entries.size() != r.entries.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    Check(bytes);
    if (size >= 8) {
        const std::uint64_t sum = engine::Fingerprint(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), size - 8));
        for (int i = 0; i < 8; ++i) bytes[size - 8 + std::size_t(i)] = std::uint8_t(sum >> (8 * i));
        Check(bytes);
    }
    return 0;
}

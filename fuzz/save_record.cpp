// Save records come from a file anyone with the device can edit: the reader must turn every input into
// a record or a typed error, and a record it accepts must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/serial/Nrbf.h"
#include "game/data/RecordCodec.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void DecodeStream(std::span<const std::uint8_t> bytes) {
    std::optional<RecordCodec::AnyRecord> record;
    try {
        record = RecordCodec::Decode(bytes);
    } catch (const RecordCodec::RecordError&) {
        return;
    }
    if (!record) return;
    // Straight from the bytes or through a Graph, the same record, and the same bytes back.
    auto general = RecordCodec::DecodeGraph(bytes);
    Check(general.has_value() && RecordCodec::ToJson(*general) == RecordCodec::ToJson(*record));
    Check(RecordCodec::Encode(*record, RecordCodec::kDefaultLibrary) ==
          RecordCodec::EncodeGraph(*record, RecordCodec::kDefaultLibrary));
    // What we accept, we write back, and read back as the same record.
    auto again = RecordCodec::Decode(RecordCodec::Encode(*record, RecordCodec::kDefaultLibrary));
    Check(again.has_value());
    Check(RecordCodec::ToJson(*again) == RecordCodec::ToJson(*record));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    // The generic reader, and the writer on whatever graph it gave (cycles and sharing included).
    try {
        engine::nrbf::Graph g = engine::nrbf::Read(bytes);
        Check(g.root < g.objects.size());
        try {
            (void)engine::nrbf::Write(g);
        } catch (const engine::nrbf::NrbfError&) {
        }
    } catch (const engine::nrbf::NrbfError&) {
    }
    DecodeStream(bytes);
    // The same bytes as stored text.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        DecodeStream(RecordCodec::FromBase64(text));
    } catch (const RecordCodec::RecordError&) {
    }
    return 0;
}

#include "engine/serial/Base64.h"

#include <array>
#include <cstring>

namespace engine {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    return t;
}
constexpr auto kTable = MakeTable();

// Two output characters per lookup when encoding.
struct PairTable {
    char pairs[4096][2];
};
constexpr PairTable MakePairs() {
    PairTable t{};
    for (int i = 0; i < 4096; ++i) {
        t.pairs[i][0] = kAlphabet[i >> 6];
        t.pairs[i][1] = kAlphabet[i & 63];
    }
    return t;
}
constexpr PairTable kPairs = MakePairs();

// Decoding: each input position's 6 bits already shifted into place; a bad character sets bit 24.
constexpr uint32_t kBad = 1u << 24;
constexpr std::array<uint32_t, 256> MakeShifted(int shift) {
    std::array<uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[size_t(c)] = kTable[size_t(c)] < 0 ? kBad : uint32_t(kTable[size_t(c)]) << shift;
    return t;
}
constexpr auto kD0 = MakeShifted(18), kD1 = MakeShifted(12), kD2 = MakeShifted(6), kD3 = MakeShifted(0);
}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    const uint8_t* in = bytes.data();
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(o, kPairs.pairs[v >> 12], 2);
        std::memcpy(o + 2, kPairs.pairs[v & 0xfff], 2);
    }
    if (size_t rest = bytes.size() - i) {
        uint32_t v = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4) return std::nullopt;
    if (text.empty()) return std::vector<uint8_t>();
    size_t pad = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<uint8_t> out(text.size() / 4 * 3 - pad);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    uint8_t* o = out.data();
    // Every group but the last, which may carry padding.
    for (size_t g = text.size() / 4 - 1; g > 0; --g, in += 4, o += 3) {
        uint32_t v = kD0[in[0]] | kD1[in[1]] | kD2[in[2]] | kD3[in[3]];
        if (v & kBad) return std::nullopt;
        o[0] = uint8_t(v >> 16);
        o[1] = uint8_t(v >> 8);
        o[2] = uint8_t(v);
    }
    uint32_t v = kD0[in[0]] | kD1[in[1]] | (pad >= 2 ? 0 : kD2[in[2]]) | (pad >= 1 ? 0 : kD3[in[3]]);
    if (v & kBad) return std::nullopt;
    o[0] = uint8_t(v >> 16);
    if (pad < 2) o[1] = uint8_t(v >> 8);
    if (pad < 1) o[2] = uint8_t(v);
    return out;
}

}  // namespace engine

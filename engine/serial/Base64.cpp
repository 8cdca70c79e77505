#include "engine/serial/Base64.h"

#include <array>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define RUTMARK_BASE64_SSSE3 1
#endif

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

#ifdef RUTMARK_BASE64_SSSE3
// Sixteen characters at a time with byte shuffles (the vector method of Muła and Lemire), on any x86
// processor that has SSSE3; the scalar loops below finish what is left and run everywhere else.
bool HaveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}

// 12 bytes to 16 characters per round while 16 bytes can be loaded; returns the bytes consumed.
__attribute__((target("ssse3"))) size_t EncodeBlocks(const uint8_t* in, size_t n, char* out) {
    const __m128i spread = _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    size_t i = 0;
    for (; i + 16 <= n; i += 12, out += 16) {
        __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), spread);
        // Each 32-bit lane holds one 3-byte group; move its four 6-bit fields into four bytes.
        __m128i ac = _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
        __m128i bd = _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
        __m128i idx = _mm_or_si128(ac, bd);
        // The range of each index (A-Z, a-z, 0-9, +, /) picks the offset that makes its character.
        __m128i range = _mm_subs_epu8(idx, _mm_set1_epi8(51));
        range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), idx), _mm_set1_epi8(13)));
        __m128i chars = _mm_add_epi8(_mm_shuffle_epi8(offsets, range), idx);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
    }
    return i;
}

// 16 characters to 12 bytes per round while there are more than `keep` characters left and room for
// a 16-byte store; returns the characters consumed, or nothing at a character outside the alphabet.
__attribute__((target("ssse3"))) std::optional<size_t> DecodeBlocks(const unsigned char* in, size_t n, size_t keep,
                                                                   uint8_t* out, size_t room) {
    const __m128i lowClass = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1a,
                                           0x1b, 0x1b, 0x1b, 0x1a);
    const __m128i highClass = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                            0x10, 0x10, 0x10, 0x10);
    const __m128i roll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i pack = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m128i nibble = _mm_set1_epi8(0x0f);
    size_t i = 0, o = 0;
    for (; i + 16 + keep <= n && o + 16 <= room; i += 16, o += 12) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i high = _mm_and_si128(_mm_srli_epi32(v, 4), nibble);
        // A character is in the alphabet when its low and high nibble classes share no bit.
        __m128i clash = _mm_and_si128(_mm_shuffle_epi8(lowClass, _mm_and_si128(v, nibble)),
                                      _mm_shuffle_epi8(highClass, high));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(clash, _mm_setzero_si128())) != 0xffff) return std::nullopt;
        __m128i slash = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x2f));
        __m128i values = _mm_add_epi8(v, _mm_shuffle_epi8(roll, _mm_add_epi8(slash, high)));
        // Four 6-bit values per lane into three bytes, then the lanes' bytes in stream order.
        __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_shuffle_epi8(groups, pack));
    }
    return i;
}
#endif
}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    const uint8_t* in = bytes.data();
    size_t i = 0;
#ifdef RUTMARK_BASE64_SSSE3
    if (HaveSsse3()) {
        i = EncodeBlocks(in, bytes.size(), o);
        o += i / 3 * 4;
    }
#endif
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

bool Base64Decode(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 4) return false;
    out.resize(0);
    if (text.empty()) return true;
    size_t pad = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
    out.resize(text.size() / 4 * 3 - pad);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    uint8_t* o = out.data();
    size_t groups = text.size() / 4;
#ifdef RUTMARK_BASE64_SSSE3
    if (HaveSsse3()) {
        // The last group, which may carry padding, is left to the scalar loop.
        auto done = DecodeBlocks(in, text.size(), 4, o, out.size());
        if (!done) return false;
        in += *done;
        o += *done / 4 * 3;
        groups -= *done / 4;
    }
#endif
    // Every group but the last, which may carry padding; a bad character anywhere sets kBad.
    uint32_t bad = 0;
    for (size_t g = groups - 1; g > 0; --g, in += 4, o += 3) {
        uint32_t v = kD0[in[0]] | kD1[in[1]] | kD2[in[2]] | kD3[in[3]];
        bad |= v;
        o[0] = uint8_t(v >> 16);
        o[1] = uint8_t(v >> 8);
        o[2] = uint8_t(v);
    }
    uint32_t v = kD0[in[0]] | kD1[in[1]] | (pad >= 2 ? 0 : kD2[in[2]]) | (pad >= 1 ? 0 : kD3[in[3]]);
    if ((v | bad) & kBad) return false;
    o[0] = uint8_t(v >> 16);
    if (pad < 2) o[1] = uint8_t(v >> 8);
    if (pad < 1) o[2] = uint8_t(v);
    return true;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    std::vector<uint8_t> out;
    if (!Base64Decode(text, out)) return std::nullopt;
    return out;
}

}  // namespace engine

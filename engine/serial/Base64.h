#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string Base64Encode(std::span<const uint8_t> bytes);
// Nothing for text that is not canonical-length Base64: a character outside the alphabet, whitespace,
// a length that is not a multiple of four, or padding anywhere but at the end.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
// The same into a buffer the caller keeps (its old contents replaced); false where the above gives
// nothing, and out then holds no meaningful bytes.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out);

}  // namespace engine

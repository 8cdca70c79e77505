// The location service's reply comes from the internet: whatever it holds, the code taken from it is a
// two-letter country code or "ERR", and nothing else is kept.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/flow/GetLocaleCode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view reply(reinterpret_cast<const char*>(data), size);
    std::string code = GetLocaleCode::CodeFromReply(reply);
    if (code != "ERR" && !GetLocaleCode::IsCountryCode(code)) __builtin_trap();
    // The code is the reply's third line when that line is one.
    if (code != "ERR" && reply.find(code) == std::string_view::npos) __builtin_trap();
    return 0;
}

// Pictures arrive from the network: the decoder must refuse anything broken without crashing.
#include <cstddef>
#include <cstdint>

#include "engine/core/Picture.h"
#include "engine/net/WebForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Picture p;
    std::string error;
    if (engine::DecodePicture({data, size}, p, &error) &&
        p.pixels.size() != std::size_t(p.width) * p.height * 4)
        __builtin_trap();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto& [name, value] : engine::WebForm::Decode(text)) (void)engine::FormEscape(name + value);
    return 0;
}

// The game web service reads forms from anyone who can reach it: every kind's reader must refuse what
// is not the game's without crashing, and what it accepts must be within its bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/Message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    for (service::MessageKind kind : service::kAllKinds) {
        service::ReadResult r = service::ReadMessage(kind, body);
        if (r.message.has_value() == !r.error.empty()) __builtin_trap();
        if (!r.message) continue;
        for (const service::FormField& f : service::KindFields(kind)) {
            if (!f.text) continue;
            const std::string& v = (*r.message).*(f.text);
            if (v.size() > f.maxBytes || !service::IsPrintableUtf8(v)) __builtin_trap();
        }
    }
    std::string why;
    (void)service::ReadForm(body, service::RatingOfferFields(), &why);
    return 0;
}

/*
 * Start accepts a valid stored code at once or begins Lookup. Lookup leaves its result in
 * LocationCode and raises request, and Update then stores the code and passes it to telemetry.
 * ReadEn tells GameStartLoading, which polls it, that the code is settled, even if it is "ERR".
 */
#include "game/flow/GetLocaleCode.h"

#include <vector>

#include "engine/net/WebRequest.h"
#include "engine/services/GeoLocation.h"
#include "game/data/DB.h"
#include "game/online/VardoServices.h"

namespace {
void HandToTelemetry(const std::string& code) {
    if (VardoServices::Srv) VardoServices::Srv->ExternalStart(code);
}
}  // namespace

void GetLocaleCode::Start() {
    // A stored code that is not a country code (kept by an older build) is looked up again.
    std::string stored = DB::LCode();
    if (IsCountryCode(stored)) {
        LocationCode = stored;
        HandToTelemetry(LocationCode);
        ReadEn = true;
        return;
    }
    StartCoroutine(Lookup(), "Lookup");
}

// Carriage returns and line feeds both end a line, and empty lines are dropped before counting.
// The lines "one", an empty one, "two" and " DE " therefore give "DE"; only two filled lines, or a
// third reading "de", give "ERR".
std::string GetLocaleCode::CodeFromReply(std::string_view reply) {
    std::vector<std::string_view> entries;
    std::size_t i = 0;
    while (i < reply.size()) {
        std::size_t end = reply.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = reply.size();
        if (end > i) entries.push_back(reply.substr(i, end - i));
        i = end + 1;
    }
    if (entries.size() < 3) return "ERR";
    std::string_view code = entries[2];
    while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.remove_prefix(1);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
    return IsCountryCode(code) ? std::string(code) : "ERR";
}

bool GetLocaleCode::IsCountryCode(std::string_view code) {
    auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    // The size is tested first, so neither index is read from a shorter view.
    return code.size() == 2 && letter(code[0]) && letter(code[1]);
}

engine::Routine GetLocaleCode::Lookup() {
    auto req = engine::GeoLocation::RequestLine();
    co_await req;
    std::string code = req->succeeded() ? CodeFromReply(req->text()) : "ERR";
    ReadEn = true;
    LocationCode = code;
    request = true;
}

void GetLocaleCode::Update() {
    if (!request) return;
    // Cleared before the work, so a failure is not retried each frame. ReadEn is already true from
    // Lookup, and the start-up goes on even if storing throws.
    request = false;
    try {
        DB::SetLocation(LocationCode);
        HandToTelemetry(LocationCode);
        ReadEn = true;
    } catch (...) {
        // A store or telemetry failure must not hold up the start-up.
    }
}

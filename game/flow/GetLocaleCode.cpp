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
    std::string stored = DB::LCode();
    if (stored != "ERR") {
        LocationCode = stored;
        HandToTelemetry(LocationCode);
        ReadEn = true;
        return;
    }
    StartCoroutine(Lookup(), "Lookup");
}

std::string GetLocaleCode::CodeFromReply(std::string_view reply) {
    std::vector<std::string_view> entries;
    std::size_t i = 0;
    while (i < reply.size()) {
        std::size_t end = reply.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = reply.size();
        if (end > i) entries.push_back(reply.substr(i, end - i));
        i = end + 1;
    }
    return entries.size() < 3 ? "ERR" : std::string(entries[2]);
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
    request = false;
    try {
        DB::SetLocation(LocationCode);
        HandToTelemetry(LocationCode);
        ReadEn = true;
    } catch (...) {
        // A store or telemetry failure must not hold up the start-up.
    }
}

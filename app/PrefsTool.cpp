// rutmark prefs dump|get KEY|set-int KEY V|set-float KEY V|set-string KEY V [--data-dir DIR]
// dump prints one JSON object per entry, {"key":…,"type":"int|float|string","value":…}; get prints
// the same object for one key (exit 1 when the key holds nothing). Errors: one line on stderr, exit 2.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/StoreArgs.h"
#include "app/Tools.h"
#include "engine/prefs/PrefsStore.h"
#include "game/data/RecordCodec.h"

namespace app {
namespace {

// Returns the error exit status, so callers can return the call itself.
int Fail(const std::string& why) {
    std::fprintf(stderr, "rutmark prefs: %s\n", why.c_str());
    return 2;
}

// Bytes that are not valid UTF-8 become the replacement character; by default dump would throw on
// them. The indent of -1 keeps the text on one line.
std::string Quoted(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The object is joined by hand so that the codec's text for a float goes in exactly as written.
// Key and string values are quoted and escaped first.
std::string EntryJson(const engine::PrefEntry& e) {
    std::string value;
    if (auto* i = std::get_if<int32_t>(&e.value))
        value = std::to_string(*i);
    else if (auto* f = std::get_if<float>(&e.value))
        value = RecordCodec::FloatToJson(*f);
    else
        value = Quoted(std::get<std::string>(e.value));
    return "{\"key\":" + Quoted(e.key) + ",\"type\":\"" + engine::PrefTypeName(e.Type()) +
           "\",\"value\":" + value + "}";
}

bool ParseInt(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // Parsed as 64 bits and then narrowed: 2147483648 fits a long long but is refused here. A
    // leftover character, as in "12x", is refused too, and errno catches values beyond 64 bits.
    if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
}

// Only these three exact spellings give a value that is not finite. Others that strtof
// understands, such as "inf" or "nan", are turned away by the checks after it.
bool ParseFloat(const std::string& s, float& out) {
    if (s == "NaN")
        out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "Infinity")
        out = std::numeric_limits<float>::infinity();
    else if (s == "-Infinity")
        out = -std::numeric_limits<float>::infinity();
    else {
        if (s.empty()) return false;
        // Too large or too small for a float (1e-50 would come back as 0): not stored.
        errno = 0;
        char* end = nullptr;
        out = std::strtof(s.c_str(), &end);
        if (*end || errno == ERANGE || std::isnan(out) || std::isinf(out)) return false;
    }
    return true;
}

int PrefsTool(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    std::string dataDir, why;
    if (!TakeDataDir(args, dataDir, why)) return Fail(why);
    if (args.empty())
        return Fail(
            "usage: rutmark prefs dump|get KEY|set-int KEY V|set-float KEY V|set-string KEY V [--data-dir "
            "DIR]");
    const std::string& cmd = args[0];
    std::string path = PrefsPath(dataDir);
    bool reads = cmd == "dump" || cmd == "get";
    // The count includes the command itself: 1 for dump, 2 for get KEY, 3 for a set command. An
    // unknown command also gets 3, but is refused before the count is compared.
    size_t want = cmd == "dump" ? 1 : cmd == "get" ? 2 : 3;
    if (!reads && cmd != "set-int" && cmd != "set-float" && cmd != "set-string")
        return Fail("unknown command " + cmd);
    if (args.size() != want) return Fail(cmd + ": wrong number of arguments");
    if (want > 1 && args[1].empty()) return Fail(cmd + ": the key is empty");
    try {
        // Reading never creates a store that is not there.
        if (reads && !std::filesystem::exists(path)) {
            // With no store, get answers as it does for a missing key, while dump prints nothing
            // and succeeds.
            if (cmd == "get") {
                std::fprintf(stderr, "rutmark prefs: nothing stored under %s\n", Quoted(args[1]).c_str());
                return 1;
            }
            return 0;
        }
        engine::PrefsStore store(path);
        if (cmd == "dump") {
            for (const auto& e : store.List()) std::printf("%s\n", EntryJson(e).c_str());
            return 0;
        }
        const std::string& key = args[1];
        if (cmd == "get") {
            // The 0 only fills the value until the stored type is known.
            engine::PrefEntry e{key, 0};
            // The type is asked first so that the matching getter is called; its result is
            // dereferenced on the strength of that answer. The alternative put into the entry then
            // decides which type name and format EntryJson prints.
            if (auto t = store.TypeOf(key); !t) {
                std::fprintf(stderr, "rutmark prefs: nothing stored under %s\n", Quoted(key).c_str());
                return 1;
            } else if (*t == engine::PrefType::Int) {
                e.value = *store.GetInt(key);
            } else if (*t == engine::PrefType::Float) {
                e.value = *store.GetFloat(key);
            } else {
                e.value = *store.GetString(key);
            }
            std::printf("%s\n", EntryJson(e).c_str());
            return 0;
        }
        const std::string& v = args[2];
        if (cmd == "set-int") {
            int32_t i;
            if (!ParseInt(v, i)) return Fail("set-int: " + v + " is not a 32-bit integer");
            store.SetInt(key, i);
        } else if (cmd == "set-float") {
            float f;
            if (!ParseFloat(v, f))
                return Fail("set-float: " + v + " is not a number a 32-bit float holds (or NaN, Infinity, -Infinity)");
            store.SetFloat(key, f);
        } else {
            // Stored without parsing, so set-string with 12 keeps the text "12" and not an
            // integer.
            store.SetString(key, v);
        }
        return 0;
    } catch (const engine::PrefsError& e) {
        // Store errors from reading and writing alike end as one line on stderr and exit status 2.
        return Fail(e.what());
    }
}

// Constructed during static initialization, which ties the name "prefs" to the function without a
// call from elsewhere in this code.
ToolRegistrar reg("prefs", &PrefsTool);

}  // namespace
}  // namespace app

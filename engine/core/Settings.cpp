/*
 * Looks up text settings by dotted key and converts them to the type asked for. The typed getters
 * all go through Find, which tries code overrides, then the environment, then a cached copy of the
 * JSON file. One mutex guards the overrides and the cache, and the file is checked for changes
 * only when a lookup gets that far. Conversion happens after the lock is released and yields the
 * caller's fallback when the text does not fit.
 */
#include "engine/core/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// The file's parsed values with the path, time, size and presence they were read under. The values
// are empty when the file is missing or was rejected.
struct FileCache {
    std::string path;
    fs::file_time_type stamp{};
    std::uintmax_t size = 0;
    bool present = false;
    std::map<std::string, std::string, std::less<>> values;
};

struct State {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> overrides;
    FileCache file;
    bool loadedOnce = false;
};

State& S() {
    static State s;
    return s;
}

// Turns nested objects into dotted keys: {"geo": {"host": "a", "port": 80}} gives geo.host = "a"
// and geo.port = "80". Members are visited in key order, so a literal "geo.host" comes after the
// "geo" object and replaces its value, or removes it when null. An array throws, which makes the
// caller reject the whole file.
void Flatten(const nlohmann::json& j, const std::string& prefix,
             std::map<std::string, std::string, std::less<>>& out) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        const auto& v = it.value();
        if (v.is_object())
            Flatten(v, key, out);
        else if (v.is_string())
            out[key] = v.get<std::string>();
        else if (v.is_boolean())
            out[key] = v.get<bool>() ? "true" : "false";
        else if (v.is_number_integer())
            out[key] = std::to_string(v.get<long long>());
        else if (v.is_number()) {
            std::ostringstream os;
            os << v.get<double>();
            out[key] = os.str();
        } else if (v.is_null()) {
            out.erase(key);
        } else {
            throw std::runtime_error("\"" + key + "\" is neither text, a number nor a boolean");
        }
    }
}

// Re-reads the settings file when the data folder or the file itself changed. Holds the state lock.
void RefreshFile(State& s) {
    std::string path = Settings::FilePath();
    std::error_code ec;
    bool present = fs::is_regular_file(path, ec);
    fs::file_time_type stamp{};
    std::uintmax_t size = 0;
    if (present) {
        stamp = fs::last_write_time(path, ec);
        // The size is compared as well, to notice an edit too quick for the file time to show.
        size = fs::file_size(path, ec);
    }
    FileCache& f = s.file;
    if (s.loadedOnce && f.path == path && f.present == present && f.stamp == stamp && f.size == size) return;
    // The new identity is recorded before parsing, so a broken file is reported once and not
    // parsed again until it changes.
    s.loadedOnce = true;
    f.path = path;
    f.present = present;
    f.stamp = stamp;
    f.size = size;
    // Cleared up front so that values from the previous version do not outlive a deleted or broken
    // file.
    f.values.clear();
    if (!present) return;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be opened");
        nlohmann::json j = nlohmann::json::parse(in);
        if (!j.is_object()) throw std::runtime_error("is not a JSON object");
        // Filled separately, so a throw halfway through leaves the cache empty and not partly
        // loaded.
        std::map<std::string, std::string, std::less<>> values;
        Flatten(j, "", values);
        f.values = std::move(values);
    } catch (const std::exception& e) {
        Debug::LogWarning("settings: " + path + " is ignored: " + e.what());
    }
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters because passing a negative char to tolower is undefined.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

// The mapping is not reversible: "net.timeout" and "net-timeout" read the same variable, and so do
// keys differing only in case.
std::string Settings::EnvironmentName(std::string_view key) {
    std::string out = "RUTMARK_";
    for (char c : key)
        out += (c == '.' || c == '-') ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string Settings::FilePath() {
    return (fs::path(Application::persistentDataPath()) / "settings.json").string();
}

std::optional<std::string> Settings::Find(std::string_view key) {
    State& s = S();
    // The mutex is not recursive, so nothing called from here on may come back into Find, Set or
    // Unset.
    std::lock_guard lock(s.mutex);
    if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
    // A variable that is set but empty still counts as found and hides the file's value.
    if (const char* env = std::getenv(EnvironmentName(key).c_str())) return std::string(env);
    RefreshFile(s);
    if (auto it = s.file.values.find(key); it != s.file.values.end()) return it->second;
    return std::nullopt;
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) {
    auto v = Find(key);
    return v ? *v : std::string(fallback);
}

double Settings::GetFloat(std::string_view key, double fallback) {
    auto v = Find(key);
    if (!v) return fallback;
    std::string t = Trim(*v);
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // The whole trimmed text must be a number: " 2.5 " gives 2.5, while "5s", blank text, "inf"
    // and "nan" give the fallback.
    if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(d)) return fallback;
    return d;
}

long long Settings::GetInt(std::string_view key, long long fallback) {
    auto v = Find(key);
    if (!v) return fallback;
    std::string t = Trim(*v);
    long long n = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // from_chars stops at the dot of "2.5" and reports values too large for long long, and both
    // give the fallback. It takes no leading plus either, so "+5" does too.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return fallback;
    return n;
}

bool Settings::GetBool(std::string_view key, bool fallback) {
    auto v = Find(key);
    if (!v) return fallback;
    // Case and outer spaces do not matter: " Yes" is true, while "2" matches neither list and
    // gives the fallback.
    std::string t = Lower(Trim(*v));
    if (t == "1" || t == "true" || t == "yes" || t == "on") return true;
    if (t == "0" || t == "false" || t == "no" || t == "off") return false;
    return fallback;
}

void Settings::Set(std::string key, std::string value) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // The text is stored unchecked, and an empty value still overrides. Only Unset or UnsetAll
    // lets the environment and the file show through again.
    s.overrides[std::move(key)] = std::move(value);
}

void Settings::Unset(std::string_view key) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    // Found first and erased by iterator, because the map can search by string_view without
    // building a string while erase by key would need one.
    if (auto it = s.overrides.find(key); it != s.overrides.end()) s.overrides.erase(it);
}

void Settings::UnsetAll() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.overrides.clear();
}

}  // namespace engine

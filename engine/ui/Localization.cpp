#include "engine/ui/Localization.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace engine {

namespace {

struct Store {
    std::vector<std::string> languages;
    std::map<std::string, std::vector<std::string>, std::less<>> texts;  // one entry per language, "" = none
    std::string current;
    int index = 0;
};

Store& S() {
    static Store s;
    return s;
}

const char* kLanguageKey = "Language";

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    Debug::LogError(why);
    return false;
}

void Remember() {
    try {
        if (PlayerPrefs::IsOpen()) PlayerPrefs::SetString(kLanguageKey, S().current);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("the language choice was not stored: ") + e.what());
    }
}

}  // namespace

bool Localization::LoadText(std::string_view json, std::string* error, const std::string& source) {
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded()) return Fail(error, source + ": not valid JSON");
    if (!doc.is_object() || !doc.contains("languages") || !doc["languages"].is_array())
        return Fail(error, source + ": needs a \"languages\" list");
    if (!doc.contains("texts") || !doc["texts"].is_object()) return Fail(error, source + ": needs a \"texts\" object");
    Store next;
    for (const auto& l : doc["languages"]) {
        if (!l.is_string() || l.get<std::string>().empty()) return Fail(error, source + ": a language name is not a text");
        for (const auto& known : next.languages)
            if (known == l.get<std::string>()) return Fail(error, source + ": language \"" + known + "\" is listed twice");
        next.languages.push_back(l.get<std::string>());
    }
    if (next.languages.empty()) return Fail(error, source + ": no languages listed");
    for (const auto& [key, entry] : doc["texts"].items()) {
        if (!entry.is_object()) return Fail(error, source + ": the texts of \"" + key + "\" are not an object");
        std::vector<std::string> row(next.languages.size());
        for (const auto& [lang, text] : entry.items()) {
            if (!text.is_string()) return Fail(error, source + ": \"" + key + "\" in " + lang + " is not a text");
            std::size_t i = 0;
            while (i < next.languages.size() && next.languages[i] != lang) ++i;
            if (i == next.languages.size())
                return Fail(error, source + ": \"" + key + "\" has a text in unlisted language " + lang);
            row[i] = text.get<std::string>();
        }
        next.texts.emplace(key, std::move(row));
    }

    // Keep the current language when the new texts have it; else the stored choice; else the first.
    std::string want = S().current;
    if (want.empty()) {
        try {
            if (PlayerPrefs::IsOpen()) want = PlayerPrefs::GetString(kLanguageKey, "");
        } catch (const std::exception&) {
            want.clear();
        }
    }
    next.index = 0;
    for (std::size_t i = 0; i < next.languages.size(); ++i)
        if (next.languages[i] == want) next.index = int(i);
    next.current = next.languages[std::size_t(next.index)];
    S() = std::move(next);
    onLocalize().Raise();
    return true;
}

bool Localization::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, path + ": cannot be opened");
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), error, path);
}

void Localization::Unload() { S() = Store(); }
bool Localization::loaded() { return !S().languages.empty(); }

const std::vector<std::string>& Localization::knownLanguages() { return S().languages; }
const std::string& Localization::language() { return S().current; }

bool Localization::SetLanguage(std::string_view name) {
    auto& s = S();
    for (std::size_t i = 0; i < s.languages.size(); ++i)
        if (s.languages[i] == name) {
            s.index = int(i);
            s.current = s.languages[i];
            Remember();
            onLocalize().Raise();
            return true;
        }
    return false;
}

std::string Localization::Get(std::string_view key) {
    auto& s = S();
    auto it = s.texts.find(key);
    if (it == s.texts.end()) return std::string(key);
    const std::string& t = it->second[std::size_t(s.index)];
    if (!t.empty()) return t;
    return it->second[0].empty() ? std::string(key) : it->second[0];
}

bool Localization::Exists(std::string_view key) { return S().texts.find(key) != S().texts.end(); }

std::vector<std::string> Localization::Keys() {
    std::vector<std::string> out;
    for (auto& [k, v] : S().texts) out.push_back(k);
    return out;
}

Event<void()>& Localization::onLocalize() {
    static Event<void()> e;
    return e;
}

}  // namespace engine

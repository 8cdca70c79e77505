/*
 * Keeps one process-wide table of texts, a row per key and a column per language, behind static
 * functions. Loading parses into a separate Store and swaps it in only when the whole text was
 * accepted, then raises onLocalize so that listeners fetch their texts again through Get. Choosing
 * a language moves the column that Get reads, tries to store the name in the preferences and
 * raises the same event.
 */
#include "engine/ui/Localization.h"

#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace engine {

namespace {

// current and index name the same choice and must change together; once texts are loaded, index is
// a valid column of every row.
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

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    Debug::LogError(why);
    return false;
}

// A failing preferences store costs only a warning: the language chosen for this run stays in
// force.
void Remember() {
    try {
        if (PlayerPrefs::IsOpen()) PlayerPrefs::SetString(kLanguageKey, S().current);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("the language choice was not stored: ") + e.what());
    }
}

}  // namespace

bool Localization::LoadText(std::string_view json, std::string* error, const std::string& source) {
    Store next;
    try {
        const DataFile file = DataFile::Parse(std::string(json), source);
        const DataValue root = file.root();
        const DataValue languages = root.Get("languages");
        for (const DataValue& l : languages.Items()) {
            const std::string name = l.AsText();
            for (const auto& known : next.languages)
                if (known == name) l.Fail("language \"" + known + "\" is listed twice");
            next.languages.push_back(name);
        }
        if (next.languages.empty()) languages.Fail("no languages listed");
        for (const auto& [key, entry] : root.Object("texts").Members()) {
            // Sized to the language list and filled with empty texts, so a language the entry
            // leaves out reads as "none" in Get.
            std::vector<std::string> row(next.languages.size());
            for (const auto& [lang, text] : entry.Members()) {
                if (!text.IsText()) text.Fail("is not a text");
                std::size_t i = 0;
                while (i < next.languages.size() && next.languages[i] != lang) ++i;
                if (i == next.languages.size()) text.Fail("a text in unlisted language " + lang);
                row[i] = text.AsText(true);
            }
            next.texts.emplace(key, std::move(row));
        }
    } catch (const DataError& e) {
        return Fail(error, e.what());
    }

    // Keep the current language when the new texts have it; else the stored choice; else the first.
    std::string want = S().current;
    // The preference is consulted only while no language is current, as before the first load or
    // after Unload.
    if (want.empty()) {
        try {
            if (PlayerPrefs::IsOpen()) want = PlayerPrefs::GetString(kLanguageKey, "");
        } catch (const std::exception&) {
            want.clear();
        }
    }
    // Column 0 stands unless want is listed: with English and Turkish, "Turkish" gives 1 and
    // "German" gives 0.
    next.index = 0;
    for (std::size_t i = 0; i < next.languages.size(); ++i)
        if (next.languages[i] == want) next.index = int(i);
    next.current = next.languages[std::size_t(next.index)];
    // The swap comes before the event, because listeners that call Get must already see the new
    // texts.
    S() = std::move(next);
    onLocalize().Raise();
    return true;
}

bool Localization::Load(const std::string& path, std::string* error) {
    auto text = ReadTextFile(path);
    if (!text) return Fail(error, path + ": cannot be opened");
    return LoadText(*text, error, path);
}

// Raises no event, so listeners are not told; afterwards Get returns each key itself.
void Localization::Unload() { S() = Store(); }
bool Localization::loaded() { return !S().languages.empty(); }

// These references lead into the shared Store, so a later load or Unload changes what they show;
// copy to keep a value.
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
    // Column 0 is the first listed language; if that is empty too, the key itself is shown.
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

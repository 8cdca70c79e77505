#pragma once
// Texts by key and language. The texts come from a data file (JSON):
//   { "languages": ["English", "Turkish"],
//     "texts": { "CONFIRM": { "English": "Confirm", "Turkish": "Onayla" }, ... } }
// The current language is chosen by name; changing it raises onLocalize, which every localised label
// (UILocalize) answers by fetching its text again. The choice is kept in the preferences store under
// "Language" when a store is open, and restored when texts are loaded.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class Localization {
public:
    // Replaces the texts with those of the file. A file that cannot be read or is not in the form
    // above leaves the loaded texts as they were, returns false and says why in error (and the console).
    static bool Load(const std::string& path, std::string* error = nullptr);
    static bool LoadText(std::string_view json, std::string* error = nullptr, const std::string& source = "texts");
    static void Unload();
    static bool loaded();

    static const std::vector<std::string>& knownLanguages();
    static const std::string& language();
    // An unknown name changes nothing and returns false. Otherwise reloads every localised text.
    static bool SetLanguage(std::string_view name);

    // The text of key in the current language; a key without a text there falls back to the first
    // language, and an unknown key reads as the key itself (so a missing text shows, and is found).
    static std::string Get(std::string_view key);
    static bool Exists(std::string_view key);
    static std::vector<std::string> Keys();

    // Raised after the language changed or texts were loaded.
    static Event<void()>& onLocalize();
};

}  // namespace engine

#pragma once
// The game's view of the preferences store: one store, opened at start-up, reached through static
// calls. A missing key (or one holding another type) reads as the given default.
#include <memory>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace engine {

class PlayerPrefs {
  public:
    // Opens the store at path and makes it the current one; the previous one is closed. Raises
    // PrefsError when the file cannot serve as a store (the current store is then unchanged).
    static void Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    // The current store; PrefsError when none is open.
    static PrefsStore& Store();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes that belong together, in one transaction. Commit waits until they are on disk, as each
    // set above does; CommitInBackground returns at once: they read back at once and are on disk
    // (safe from a killed process) once a later Save, waiting write or Close has returned.
    static void Commit(PrefsStore::Batch batch);
    static void CommitInBackground(PrefsStore::Batch batch);
    // Waits until every write so far is on disk, then folds the journal into the file.
    static void Save();
};

}  // namespace engine

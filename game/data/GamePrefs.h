#pragma once
// Typed shortcuts over the preferences store, as the settings and flags use them.
#include <string>

class GamePrefs {
  public:
    GamePrefs() = delete;
    static void SetString(const std::string& key, const std::string& val);
    static void SetFloat(const std::string& key, float val);
    static void SetInt(const std::string& key, int val);
    // Stored as the int 1 or 0.
    static void SetBool(const std::string& key, bool val);
    static std::string GetString(const std::string& key, const std::string& defaultVal);
    static float GetFloat(const std::string& key, float defaultVal);
    // The stored int, as a float.
    static float GetInt(const std::string& key, int defaultVal);
    // Whether the stored int is 1; a key never written reads as true.
    static bool GetBool(const std::string& key);
};

/*
 * Passes typed reads and writes straight to PlayerPrefs, keeping a bool as an int, so GetInt can
 * read what SetBool wrote.
 */
#include "game/data/GamePrefs.h"

#include "engine/prefs/PlayerPrefs.h"

using engine::PlayerPrefs;

void GamePrefs::SetString(const std::string& key, const std::string& val) {
    PlayerPrefs::SetString(key, val);
}
void GamePrefs::SetFloat(const std::string& key, float val) {
    PlayerPrefs::SetFloat(key, val);
}
void GamePrefs::SetInt(const std::string& key, int val) {
    PlayerPrefs::SetInt(key, val);
}
void GamePrefs::SetBool(const std::string& key, bool val) {
    PlayerPrefs::SetInt(key, val ? 1 : 0);
}
std::string GamePrefs::GetString(const std::string& key, const std::string& defaultVal) {
    return PlayerPrefs::GetString(key, defaultVal);
}
float GamePrefs::GetFloat(const std::string& key, float defaultVal) {
    return PlayerPrefs::GetFloat(key, defaultVal);
}
float GamePrefs::GetInt(const std::string& key, int defaultVal) {
    // Whole numbers up to 16777216 in size pass through the float exactly.
    return float(PlayerPrefs::GetInt(key, defaultVal));
}
bool GamePrefs::GetBool(const std::string& key) {
    // A stored 2 reads as false, unlike the nonzero test in TouchControls::InUse.
    return PlayerPrefs::GetInt(key, 1) == 1;
}

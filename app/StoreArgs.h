#pragma once
// The data folder and the --data-dir option the game and its tools share.
#include <string>
#include <vector>

namespace app {

// Takes "--data-dir DIR" out of args; the default is the user's data folder. False (with why) when
// the option has no folder after it.
bool TakeDataDir(std::vector<std::string>& args, std::string& dataDir, std::string& why);
// The preferences store inside a data folder.
std::string PrefsPath(const std::string& dataDir);
// Makes the data folder (the user's when dataDir is empty, which it then names), opens its preferences
// store and tells the game where its files live. False, with the reason on stderr, when the store
// cannot be opened.
bool OpenGameData(std::string& dataDir);

}  // namespace app

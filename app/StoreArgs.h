#pragma once
// The --data-dir option the store tools share.
#include <string>
#include <vector>

namespace app {

// Takes "--data-dir DIR" out of args; the default is the user's data folder. False (with why) when
// the option has no folder after it.
bool TakeDataDir(std::vector<std::string>& args, std::string& dataDir, std::string& why);
// The preferences store inside a data folder.
std::string PrefsPath(const std::string& dataDir);

}  // namespace app

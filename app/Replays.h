#pragma once
// Replays in the programs: recording a run (--record FILE) and the store a replay plays from.
#include <memory>
#include <string>
#include <vector>

#include "app/Sim.h"
#include "content/replays/Replays.h"

namespace app {

// Takes "--record FILE" out of args; false (why set) when FILE is missing.
bool TakeRecordFile(std::vector<std::string>& args, std::string& file, std::string& why);

// Writes the recording's replay to file; false, with the reason on stderr, when it cannot.
bool SaveRecording(content::RunRecording& recording, const std::string& file);

// A fresh store holding the preferences the replay's run started with, and a data folder of its own,
// removed afterwards: playing a replay leaves the player's own store alone.
// The window player (ReplayWindow.cpp); with a screenshot file it plays to `shotAt` seconds in a hidden
// window, writes that frame with the player's bar and ends.
int PlayInWindow(const engine::Replay& replay, const std::string& file, const std::string& screenshot = {},
                 double shotAt = 0);

class ReplayStore {
  public:
    bool Open(const engine::Replay& replay);

  private:
    ScratchPrefs prefs_;
};

}  // namespace app

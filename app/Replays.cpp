/*
 * Carries a run from recording to playback: takes the file option out of the arguments, so the
 * caller's own parser never meets it, writes the finished recording, and fills a scratch store
 * with a replay's preferences.
 */
#include "app/Replays.h"

#include <cstdio>

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"

namespace app {

bool TakeRecordFile(std::vector<std::string>& args, std::string& file, std::string& why) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--record") continue;
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            why = "--record needs a file";
            return false;
        }
        file = args[i + 1];
        args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        // The erase moved the next argument to index i; at 0 this wraps and the loop's ++i brings
        // it back to 0.
        --i;
    }
    return true;
}

bool SaveRecording(content::RunRecording& recording, const std::string& file) {
    try {
        engine::WriteReplayFile(recording.Finish(), file);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rutmark: the replay was not kept: %s\n", e.what());
        return false;
    }
}

bool ReplayStore::Open(const engine::Replay& replay) {
    if (!prefs_.Open("replay")) return false;
    engine::PrefsStore::Batch batch;
    for (const engine::PrefEntry& p : replay.prefs) {
        if (auto* i = std::get_if<int32_t>(&p.value)) batch.SetInt(p.key, *i);
        else if (auto* f = std::get_if<float>(&p.value)) batch.SetFloat(p.key, *f);
        else batch.SetString(p.key, std::get<std::string>(p.value));
    }
    // Lands in the scratch store, which prefs_.Open has just made the open one.
    engine::PlayerPrefs::Commit(std::move(batch));
    engine::Application::SetPersistentDataPath(prefs_.path().string());
    return true;
}

}  // namespace app

/*
 * Starts the shared expansion-file downloader and raises ObbOk from its ready event, or straight
 * after the start.
 */
#include "game/flow/ObbDownloader.h"

#include "engine/services/ExpansionFile.h"

void ObbDownloader::Start() {
    auto& downloader = engine::ExpansionFileDownloader::Current();
    if (!downloader.ready()) Listen(downloader.becameReady, [this] { ObbOk = true; });
    downloader.Start(pass);
    if (downloader.ready()) ObbOk = true;
}

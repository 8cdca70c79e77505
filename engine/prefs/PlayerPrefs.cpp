/*
 * Forwards static preference calls to one process-wide PrefsStore, held by a shared_ptr behind a
 * mutex. The reads and writes take their own reference through Current and then work without the
 * lock, so a write waiting for the disk does not hold up other callers, and a store replaced
 * meanwhile lives until that call ends. Open has to come first: without a store they throw
 * PrefsError.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <mutex>

namespace engine {
namespace {
std::mutex gMutex;
std::shared_ptr<PrefsStore> gStore;

std::shared_ptr<PrefsStore> Current() {
    std::lock_guard lock(gMutex);
    if (!gStore) throw PrefsError("the preferences store is not open");
    return gStore;
}
}  // namespace

void PlayerPrefs::Open(const std::string& path) {
    // Opening can be slow and can throw, so it happens before the lock is taken.
    auto store = std::make_shared<PrefsStore>(path);
    std::lock_guard lock(gMutex);
    gStore = std::move(store);
}

void PlayerPrefs::Close() {
    // Declared before the lock, so destroyed after it: if this is the last reference, the store
    // drains its queue with gMutex free.
    std::shared_ptr<PrefsStore> old;
    std::lock_guard lock(gMutex);
    old.swap(gStore);
}

bool PlayerPrefs::IsOpen() {
    std::lock_guard lock(gMutex);
    return gStore != nullptr;
}

PrefsStore& PlayerPrefs::Store() {
    return *Current();
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return Current()->GetInt(key).value_or(defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Current()->SetInt(key, value);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Current()->GetFloat(key).value_or(defaultValue);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Current()->SetFloat(key, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto v = Current()->GetString(key);
    return v ? std::move(*v) : defaultValue;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Current()->SetString(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return Current()->Has(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Current()->Delete(key);
}
void PlayerPrefs::DeleteAll() {
    Current()->DeleteAll();
}
void PlayerPrefs::Commit(PrefsStore::Batch batch) {
    Current()->Commit(std::move(batch));
}
void PlayerPrefs::CommitInBackground(PrefsStore::Batch batch) {
    Current()->CommitInBackground(std::move(batch));
}
void PlayerPrefs::Save() {
    // One reference for both steps: the store flushed is the store checkpointed. An error from
    // Flush skips the checkpoint.
    auto store = Current();
    store->Flush();
    store->Checkpoint();
}

}  // namespace engine

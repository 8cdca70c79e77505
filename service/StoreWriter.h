#pragma once
// Group commit: request threads hand their message to one writer thread, which stores whatever has
// gathered in one transaction and then releases every waiting request. A request is answered only
// after its message is stored, so an acknowledged message is never lost, and a flood costs one
// transaction per batch instead of one per message. The queue is bounded: past it a request is turned
// away at once (and the game drops it) rather than piling up threads.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service/Store.h"

namespace service {

class StoreWriter {
  public:
    struct Options {
        std::size_t maxQueued = 8192;  // messages waiting for the writer
        std::size_t maxBatch = 1024;   // messages in one transaction
    };
    enum class Outcome { Stored, Busy, Failed };

    StoreWriter(Store& store, Options options);
    // Stores what is queued, then stops.
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Waits until the message is stored (Stored), or says it was not: the queue is full (Busy) or the
    // store failed the batch (Failed).
    Outcome Write(Message message);

  private:
    struct Pending;
    void Run();

    Store& store_;
    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Pending*> queue_;
    bool stop_ = false;
    std::string lastError_;  // said once, not once per batch
    std::thread thread_;
};

}  // namespace service

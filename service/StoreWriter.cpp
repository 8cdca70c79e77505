/*
 * Write puts a Pending on its own stack, queues a pointer to it and sleeps on that Pending's
 * condition. Run takes pointers off in arrival order, calls Append without holding the mutex, then
 * fills in the outcomes. mutex_ guards queue_, stop_ and the done flags. Once the destructor sets
 * stop_, Write returns Busy while Run drains the queue.
 */
#include "service/StoreWriter.h"

#include <cstdio>

namespace service {

struct StoreWriter::Pending {
    Message message;
    bool done = false;
    Outcome outcome = Outcome::Failed;
    std::condition_variable ready;
};

StoreWriter::StoreWriter(Store& store, Options options) : store_(store), options_(options) {
    thread_ = std::thread([this] { Run(); });
}

StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

StoreWriter::Outcome StoreWriter::Write(Message message) {
    Pending p;
    p.message = std::move(message);
    std::unique_lock lock(mutex_);
    if (stop_ || queue_.size() >= options_.maxQueued) return Outcome::Busy;
    queue_.push_back(&p);
    lock.unlock();
    wake_.notify_one();
    lock.lock();
    // The writer may finish before this wait starts; the predicate then sees done and returns
    // without sleeping.
    p.ready.wait(lock, [&] { return p.done; });
    return p.outcome;
}

void StoreWriter::Run() {
    std::vector<Pending*> batch;
    std::vector<Message> messages;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and everything queued is stored
            while (!queue_.empty() && batch.size() < options_.maxBatch) {
                batch.push_back(queue_.front());
                queue_.pop_front();
            }
        }
        messages.clear();
        // Moved out: the waiting request only needs its outcome back.
        for (Pending* p : batch) messages.push_back(std::move(p->message));
        Outcome outcome = Outcome::Stored;
        std::string error;
        try {
            store_.Append(messages);
        } catch (const std::exception& e) {
            outcome = Outcome::Failed;
            error = e.what();
        }
        // Held through the loop below: a woken Write cannot return, and destroy its Pending, while
        // the writer still touches it.
        std::lock_guard lock(mutex_);
        if (!error.empty() && error != lastError_)
            std::fprintf(stderr, "rutmark-service: %zu messages not stored: %s\n", batch.size(), error.c_str());
        // A stored batch clears this, so the same failure later is printed again.
        lastError_ = error;
        for (Pending* p : batch) {
            p->outcome = outcome;
            p->done = true;
            p->ready.notify_one();
        }
        batch.clear();
    }
}

}  // namespace service

#pragma once
// An operation that completes over several frames (a scene load, a web request, releasing assets).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Ended without its result (a scene that could not be built); error() says why.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // Scene loads stop at 0.9 until activation is allowed.
    bool allowSceneActivation = true;
    int priority = 0;

    // Called once on the main thread when the operation completes (at once if it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> fn) {
        if (done_) fn(*this);
        else completed_.push_back(std::move(fn));
    }

    // For the code that drives the operation.
    void SetProgress(float p) { progress_ = p; }
    void Complete() {
        if (done_) return;
        done_ = true;
        progress_ = 1.0f;
        auto callbacks = std::move(completed_);
        for (auto& fn : callbacks) fn(*this);
    }

    // Ends the operation without completing it: progress stays, the completion callbacks never run.
    void Fail(std::string why) {
        if (done_) return;
        done_ = failed_ = true;
        error_ = std::move(why);
        completed_.clear();
    }

private:
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace engine

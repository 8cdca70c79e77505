#pragma once
// The engine's web transfers: one libcurl multi handle per engine, driven at the start of each frame.
// Created by the first request sent; finished requests are completed there on the main thread.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class WebRequest;

class WebRequestSystem : public EngineSystem {
  public:
    WebRequestSystem();
    ~WebRequestSystem() override;

    static WebRequestSystem& Current() { return Engine::Current().System<WebRequestSystem>(); }

    void BeginFrame() override;

    // Whether the frame start waits for the requests in flight (the default when headless).
    bool waitForReplies() const { return wait_; }
    void SetWaitForReplies(bool wait) { wait_ = wait; }

    std::size_t inFlight() const { return active_.size(); }

    // --- used by WebRequest ---
    // Adds a prepared transfer; false (with the reason) when libcurl refuses it.
    bool Start(const std::shared_ptr<WebRequest>& request, std::string* error);
    void Stop(WebRequest& request);

  private:
    void Drive(bool block);
    void Collect(std::vector<std::pair<std::shared_ptr<WebRequest>, int>>& done);

    void* multi_ = nullptr;
    bool wait_ = true;
    std::vector<std::shared_ptr<WebRequest>> active_;
};

}  // namespace engine

#pragma once
// Base of the local platform services. Each service is owned by the engine (created on first use, gone
// with the engine) and does its delayed work at the start of a frame on the main thread, timed on the
// engine's real-time clock (simulated when headless, so runs repeat exactly).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class ServiceSystem : public EngineSystem {
  public:
    explicit ServiceSystem(std::string name) : name_(std::move(name)) {}
    void BeginFrame() override;

    const std::string& serviceName() const { return name_; }
    // Delayed calls not yet run.
    std::size_t pendingCalls() const { return pending_.size(); }

  protected:
    // Runs fn at the first frame start at least `seconds` after now (0: the next frame start).
    // A callback that throws is logged with the service's name; the frame goes on.
    void After(double seconds, std::function<void()> fn);
    // Runs a caller's callback at once with the same guard.
    void Guarded(const char* what, const std::function<void()>& fn) const;
    static double Now();
    // Called at every frame start after the due calls.
    virtual void Tick() {}
    void Say(const std::string& line) const;

  private:
    struct Pending {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    std::string name_;
    std::vector<Pending> pending_;
    std::uint64_t seq_ = 0;
};

}  // namespace engine

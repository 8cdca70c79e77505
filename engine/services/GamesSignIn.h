#pragma once
// The games-services sign-in. It is activated as the platform's social back end, then signs the
// device's account in or out. Here the account is the setting "games.account" (empty: the device has
// none, so signing in fails); "games.signedIn" says it is already signed in at start; a sign-in takes
// "games.signInDelay" seconds and reports at a frame start on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "engine/services/ServiceSystem.h"

namespace engine {

class GamesSignIn : public ServiceSystem {
  public:
    GamesSignIn() : ServiceSystem("games") {}
    static GamesSignIn& Current() { return Engine::Current().System<GamesSignIn>(); }

    void Activate();
    bool activated() const { return activated_; }
    bool isAuthenticated() const { return signedIn_; }
    bool authenticating() const { return !waiting_.empty(); }
    // Signs in; callback(success) runs when the attempt ends (at the next frame start when already signed
    // in).
    void Authenticate(std::function<void(bool)> callback);
    // The signed-in user's name; empty when signed out.
    const std::string& userName() const { return userName_; }
    void SignOut();

  private:
    void Finish();

    bool activated_ = false;
    bool signedIn_ = false;
    std::string userName_;
    std::vector<std::function<void(bool)>> waiting_;
};

}  // namespace engine

#pragma once
// The IP-geolocation line service: a GET of "/line" on its host answers with one field per line, the
// country code third. The host is the setting "geo.host"; without one the lookup has failed before
// it returns, so the caller falls back at once.
#include <memory>
#include <string>

#include "engine/net/WebRequest.h"

namespace engine {

class GeoLocation {
  public:
    static constexpr const char* kLinePath = "/line";
    // The line endpoint's address, empty when no host is configured.
    static std::string LineUrl();
    // Sends the lookup; await it and read text().
    static std::shared_ptr<WebRequest> RequestLine();
};

}  // namespace engine

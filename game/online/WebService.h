#pragma once
// Where the game web service is: the setting "service.host" ("host[:port]" or a URL prefix).
#include <string>
#include <string_view>

namespace online {

inline constexpr const char* kServiceHostSetting = "service.host";

// The address of a path on the service; empty when no host is set.
std::string ServiceAddress(std::string_view path);

}  // namespace online

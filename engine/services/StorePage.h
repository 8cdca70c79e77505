#pragma once
// The store's details page of this application.
#include <string>

namespace engine {

class StorePage {
  public:
    // "market://details?id=" followed by the application identifier.
    static std::string Url();
    static void Open();
};

}  // namespace engine

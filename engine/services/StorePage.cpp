/*
 * Builds the store link from the application identifier and has the platform open it.
 */
#include "engine/services/StorePage.h"

#include "engine/core/Application.h"

namespace engine {

std::string StorePage::Url() {
    return "market://details?id=" + Application::identifier();
}
void StorePage::Open() {
    Application::OpenURL(Url());
}

}  // namespace engine

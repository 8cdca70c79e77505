#include "content/Content.h"

#include <cstdlib>

namespace content {

std::string ContentDir() {
    if (const char* env = std::getenv("RUTMARK_CONTENT"); env && *env) return env;
    return RUTMARK_CONTENT_DIR;
}

void RegisterContent() {}

}  // namespace content

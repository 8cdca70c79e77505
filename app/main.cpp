#include "content/Content.h"
#include "engine/core/Log.h"

int main() {
    content::RegisterContent();
    engine::Debug::Log("rutmark");
    return 0;
}

/*
 * Loads the localisation table from the content directory and passes on whether that worked.
 */
#include "engine/ui/Localization.h"

#include "content/Content.h"

namespace content {

std::string TextsFile() { return ContentDir() + "/localisation/texts.json"; }

bool LoadTexts() { return engine::Localization::Load(TextsFile()); }

}  // namespace content

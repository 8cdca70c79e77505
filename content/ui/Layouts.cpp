/*
 * Turns a layout's file name into its path under the content directory; BuildLayout also builds
 * it, giving null when it holds no widgets.
 */
#include "content/ui/Layouts.h"

#include "content/Content.h"

namespace content::ui {

engine::UILayout ReadLayout(const std::string& file) {
    return engine::UILayout::Read(ContentDir() + "/ui/" + file);
}

engine::GameObject* BuildLayout(const std::string& file, engine::GameObject* parent,
                                const engine::UIActions& actions) {
    auto built = ReadLayout(file).Build(parent, actions);
    return built.empty() ? nullptr : built.front();
}

}  // namespace content::ui

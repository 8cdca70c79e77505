#pragma once
// UI layouts: a page, HUD or popup described in a data file and built by one builder. The file is
// read whole and checked before anything is built, so a broken layout builds nothing; its error names
// the file, the widget's path and what is wrong:
//     ui/garage.json: Maps/Map_02: action: expected one of the actions, found "Shut"
//
// The format (JSON; positions and sizes in the root's virtual pixels, 0, 0 the parent's centre):
//   { "widgets": [ <widget>, ... ],               built under the parent given to Build
//     "templates": { "<name>": <widget>, ... } }  built one at a time by BuildTemplate (list items)
//   <widget>:
//     "name"      text, unique among its siblings (required)
//     "kind"      empty | panel | box | label | button | bar | slider | texture | grid | scroll (required)
//     "at"        [x, y] local position                                     default [0, 0]
//     "size"      [width, height]                                           default by kind
//     "pivot"     TopLeft | Top | TopRight | Left | Center | Right | BottomLeft | Bottom | BottomRight
//     "depth"     drawing order (a panel's depth orders whole panels)       default by kind
//     "color"     [r, g, b, a] of 0 .. 1                                    default by kind
//     "sprite"    a registered sprite's name (box, button, slider; see UISprites): a sprite with
//                 borders is sliced, its corners keeping their size as the widget stretches
//     "fill"      Horizontal | Vertical: a box filled from one side, Radial90 | Radial180 |
//                 Radial360: swept round its corner, bottom middle or centre; "fillAmount" 0 .. 1,
//                 "invert" true: from the other side
//     "text"      a label's text; "key" a localisation key (label, button caption); "fontSize"
//     "action"    the named action run on a click (registered by the page's code); any widget with
//                 an action is a button
//     "anchor"    { "side": <side>, "offset": [x, y] }: kept at a side of the screen, the offset in
//                 the root's virtual pixels
//                 (sides: BottomLeft, Left, TopLeft, Top, TopRight, Right, BottomRight, Bottom, Center)
//     "active"    false: built switched off
//     "tag"       the object's tag
//     "collider"  true: touchable (buttons and sliders are anyway); an empty widget is touched over its size
//     "dragScroll" true: a drag on it scrolls the scroll view above; "dragObject" true: it moves with a drag
//     "forwardTo" path (from this widget's parent; ".." the parent itself) of a slider that gets its touches
//     "children"  [ <widget>, ... ]
//   By kind:
//     panel   a group whose "alpha" fades everything below it
//     box     a sprite: 100 x 100, depth 0, white
//     label   "text" or "key", fontSize 24, depth 10; its size follows the text unless given
//     button  a box (240 x 64, depth 5, green; the sprite "button" when one is registered) with a
//             "Label" child showing "key" (fontSize 26, depth 6, at "labelAt", as wide as the button
//             less a margin)
//     bar     a 0 .. 1 bar; with a size it makes its "Background" and filled "Foreground" children
//             and starts at "value" 0; "thumb": the widget that marks the value
//     slider  a box the player drags (its own background): "foreground", "thumb", "steps", "value",
//             "direction" (LeftToRight | RightToLeft | BottomToTop | TopToBottom)
//     texture a texture widget (100 x 100, white)
//     grid    lays its children out: "cell" [width, height], "perLine", "arrangement" Horizontal | Vertical
//     scroll  scrolls its children: "movement" Horizontal | Vertical | Unrestricted
//   Paths to other widgets ("thumb", "foreground") lead below the widget ("Fill", "Track/Fill") or,
//   starting "../", beside it ("../Thumb").
// Code binds game components to the built widgets by path (UIFind), as the scenario runner does.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataFile.h"
#include "engine/core/GameObject.h"

namespace engine {

struct UIWidgetDescription;

// The named actions that a page's buttons run.
using UIActions = std::map<std::string, std::function<void()>>;

class UILayout {
public:
    // Reads and checks a layout; throws DataError at the first fault.
    static UILayout Parse(const std::string& text, const std::string& file);
    static UILayout Read(const std::string& path);

    const std::string& file() const { return file_; }

    // Builds the layout's widgets under parent (or as roots on the layer "UI" when parent is null) and
    // returns them. Throws DataError, before building anything, when a button names an action that
    // actions lacks or a widget a sprite that no registered atlas holds.
    std::vector<GameObject*> Build(GameObject* parent, const UIActions& actions = {}) const;
    // Builds the template under parent, with its name changed to name when one is given.
    GameObject* BuildTemplate(const std::string& templateName, GameObject* parent, const UIActions& actions = {},
                              const std::string& name = "") const;

private:
    std::string file_;
    std::shared_ptr<const std::vector<UIWidgetDescription>> widgets_;
    std::shared_ptr<const std::map<std::string, UIWidgetDescription>> templates_;
};

// The widget at path below root ("Maps/Map_02"); throws DataError naming file and path when missing.
GameObject* UIFind(GameObject* root, const std::string& path, const std::string& file);
template <class T>
T* UIFind(GameObject* root, const std::string& path, const std::string& file) {
    GameObject* g = UIFind(root, path, file);
    T* c = g->template GetComponent<T>();
    if (!c) throw DataError(file, path, "the widget lacks the part its page needs");
    return c;
}

}  // namespace engine

/*
 * Reads a data file of nested widget descriptions and builds game objects with UI components from
 * them. Parse turns the data into descriptions, refusing bad fields, duplicate sibling names and
 * dangling paths, and the layout keeps the result. Build and BuildTemplate first check the actions
 * and sprites that come from outside the file, then create the objects recursively, parents before
 * children. References from one widget to another are queued during that pass and run once the
 * tree is complete. Faults are thrown as DataError, those within a widget carrying its
 * slash-separated path.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <optional>
#include <set>

#include "engine/core/LayerMask.h"
#include "engine/core/Transform.h"
#include "engine/ui/UISprites.h"
#include "engine/ui/Widgets.h"

namespace engine {

// The order has to match kKinds, because the position of the matched text is cast straight to this
// enum.
enum class UIKind { Empty, Panel, Box, Label, Button, Bar, Slider, Texture, Grid, Scroll };

// One widget as the file describes it, checked.
struct UIWidgetDescription {
    // path is made of widget names and appears in messages; jsonPath is the place in the data,
    // which ReadWidget uses to recognise faults not yet told in terms of a widget.
    std::string name, path, jsonPath;
    UIKind kind = UIKind::Empty;
    Vector2 at;
    // An empty optional means the file left the field out, and the builder then picks a default
    // that depends on the kind. A depth of 0 is therefore not the same as no depth: a button
    // without one gets 5, a label 10.
    std::optional<Vector2> size;
    std::optional<UIPivot> pivot;
    std::optional<int> depth;
    std::optional<Color> color;
    std::string sprite;
    std::optional<UISprite::FillDirection> fill;
    std::optional<float> fillAmount;
    bool invert = false;
    std::string text, key;
    std::optional<int> fontSize;
    std::string action;
    Vector2 labelAt;
    std::optional<UIAnchor::Side> anchorSide;
    Vector2 anchorOffset;
    bool active = true, collider = false, dragScroll = false, dragObject = false;
    std::string tag, forwardTo;
    float alpha = 1;
    // bar and slider
    std::string foreground, thumb;
    std::optional<float> value;
    std::optional<int> steps;
    std::optional<UIProgressBar::FillDirection> direction;
    // grid and scroll
    Vector2 cell{200, 200};
    int perLine = 0;
    UIGrid::Arrangement arrangement = UIGrid::Arrangement::Horizontal;
    UIScrollView::Movement movement = UIScrollView::Movement::Horizontal;
    std::vector<UIWidgetDescription> children;
};

namespace {

// These lists are indexed in step with the enums they are cast to. Reordering or inserting an
// entry on one side alone silently changes what existing files mean.
const std::vector<std::string> kKinds{"empty", "panel",  "box",     "label", "button",
                                      "bar",   "slider", "texture", "grid",  "scroll"};
const std::vector<std::string> kPivots{"TopLeft", "Top",        "TopRight", "Left",       "Center",
                                       "Right",   "BottomLeft", "Bottom",   "BottomRight"};
const std::vector<std::string> kSides{"BottomLeft", "Left",        "TopLeft", "Top",   "TopRight",
                                      "Right",      "BottomRight", "Bottom",  "Center"};
const std::vector<std::string> kFills{"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
const std::vector<std::string> kDirections{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
const std::vector<std::string> kArrangements{"Horizontal", "Vertical"};
const std::vector<std::string> kMovements{"Horizontal", "Vertical", "Unrestricted"};
// Every field a widget may have; another is a mistake worth hearing about.
const std::set<std::string> kFields{
    "name",    "kind",        "at",         "size",     "pivot",      "depth",      "color",
    "sprite",  "fill",        "fillAmount", "invert",   "text",       "key",        "fontSize",   "action",
    "labelAt", "anchor",  "active",      "tag",        "collider", "dragScroll", "dragObject", "forwardTo",
    "alpha",   "foreground",  "thumb",      "value",    "steps",      "direction",  "cell",
    "perLine", "arrangement", "movement",   "children", "_comment"};

constexpr float kFar = 10000;
// A button's face when its widget names none and an atlas holds it.
const std::string kButtonSprite = "button";

// Both numbers must lie within the same range, lo to hi.
Vector2 Pair(const DataValue& v, float lo, float hi) {
    auto p = v.AsNumbers(2, lo, hi);
    return {p[0], p[1]};
}

UIWidgetDescription ReadWidget(const DataValue& j, const std::string& parentPath, std::size_t index);

// Expects w.path to be set already, since children build their own paths on it. Single fields are
// read first, then the combinations that depend on the kind are checked, and children come last.
void ReadFields(const DataValue& j, UIWidgetDescription& w) {
    for (const auto& [field, value] : j.Members())
        if (!kFields.count(field)) value.Fail("not a widget field");
    // The kind is read before the rest because the checks further down compare the other fields
    // against it.
    w.kind = UIKind(j.Choice("kind", kKinds));
    if (auto v = j.Find("at")) w.at = Pair(*v, -kFar, kFar);
    if (auto v = j.Find("size")) w.size = Pair(*v, 0, kFar);
    if (auto v = j.Find("pivot")) w.pivot = UIPivot(v->AsChoice(kPivots));
    if (auto v = j.Find("depth")) w.depth = v->AsInteger(-1000, 1000);
    if (auto v = j.Find("color")) w.color = v->AsRgba();
    w.sprite = j.Text("sprite", "");
    if (auto v = j.Find("fill")) w.fill = UISprite::FillDirection(v->AsChoice(kFills));
    if (auto v = j.Find("fillAmount")) w.fillAmount = v->AsNumber(0, 1);
    w.invert = j.Flag("invert", false);
    w.text = j.Text("text", "");
    w.key = j.Text("key", "");
    if (auto v = j.Find("fontSize")) w.fontSize = v->AsInteger(4, 400);
    if (auto v = j.Find("action")) w.action = v->AsText();
    if (auto v = j.Find("labelAt")) w.labelAt = Pair(*v, -kFar, kFar);
    if (auto a = j.Find("anchor")) {
        if (!a->IsObject()) a->Expected("{\"side\": <side>, \"offset\": [x, y]}");
        w.anchorSide = UIAnchor::Side(a->Choice("side", kSides));
        if (auto o = a->Find("offset")) w.anchorOffset = Pair(*o, -kFar, kFar);
    }
    w.active = j.Flag("active", true);
    w.tag = j.Text("tag", "");
    w.collider = j.Flag("collider", false);
    w.dragScroll = j.Flag("dragScroll", false);
    w.dragObject = j.Flag("dragObject", false);
    w.forwardTo = j.Text("forwardTo", "");
    w.alpha = j.Number("alpha", 0, 1, 1);
    w.foreground = j.Text("foreground", "");
    w.thumb = j.Text("thumb", "");
    if (auto v = j.Find("value")) w.value = v->AsNumber(0, 1);
    if (auto v = j.Find("steps")) w.steps = v->AsInteger(0, 1000);
    if (auto v = j.Find("direction")) w.direction = UIProgressBar::FillDirection(v->AsChoice(kDirections));
    if (auto v = j.Find("cell")) w.cell = Pair(*v, 1, kFar);
    w.perLine = j.Integer("perLine", 0, 1000, 0);
    if (auto v = j.Find("arrangement")) w.arrangement = UIGrid::Arrangement(v->AsChoice(kArrangements));
    if (auto v = j.Find("movement")) w.movement = UIScrollView::Movement(v->AsChoice(kMovements));

    // What only some kinds can do.
    const bool sprite = w.kind == UIKind::Box || w.kind == UIKind::Button || w.kind == UIKind::Slider;
    // These checks look at the values read, so a field that is present but empty or false passes
    // on any kind. Get fetches the field again so that the fault is raised on that field and not
    // on the whole widget.
    if ((!w.sprite.empty() || w.fill) && !sprite)
        j.Get(w.fill ? "fill" : "sprite").Fail("only a box has a sprite");
    if (w.invert && !w.fill) j.Get("invert").Fail("only a filled box fills the other way");
    if (!w.text.empty() && w.kind != UIKind::Label) j.Get("text").Fail("only a label has a text");
    if (!w.key.empty() && w.kind != UIKind::Label && w.kind != UIKind::Button)
        j.Get("key").Fail("only a label or a button shows a key");
    if (j.Has("labelAt") && (w.kind != UIKind::Button || w.key.empty()))
        j.Get("labelAt").Fail("only a button with a key has a label to place");
    if (!w.thumb.empty() && w.kind != UIKind::Bar && w.kind != UIKind::Slider)
        j.Get("thumb").Fail("only a bar or a slider has a thumb");
    if (!w.foreground.empty() && w.kind != UIKind::Slider)
        j.Get("foreground").Fail("only a slider names its foreground");
    if (w.kind == UIKind::Slider) w.foreground = j.Text("foreground");

    if (auto list = j.Find("children")) {
        std::set<std::string> names;
        const auto items = list->Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            UIWidgetDescription child = ReadWidget(items[i], w.path, i);
            // Names must be unique among siblings because paths find widgets by name; with two
            // alike, a thumb or foreground path would be ambiguous.
            if (!names.insert(child.name).second)
                throw DataError(j.file(), child.path, "a second widget of that name under " + w.path);
            w.children.push_back(std::move(child));
        }
    }
}

// Faults below a widget are told with its path and the field within it.
UIWidgetDescription ReadWidget(const DataValue& j, const std::string& parentPath, std::size_t index) {
    UIWidgetDescription w;
    w.jsonPath = j.path();
    const std::string at = parentPath.empty() ? "" : parentPath + "/";
    // Until the name is known the position stands in for it: the third child of "menu" is reported
    // as "menu/#2" if its name cannot be read.
    w.path = at + "#" + std::to_string(index);
    try {
        if (!j.IsObject()) j.Expected("a widget object");
        w.name = j.Text("name");
        // A slash separates the parts of a path, so a name holding one could not be reached by
        // Follow.
        if (w.name.find('/') != std::string::npos) j.Get("name").Expected("a name without '/'");
        w.path = at + w.name;
        ReadFields(j, w);
    } catch (const DataError& e) {
        // A fault raised on this widget's data has a path starting with jsonPath. That prefix and
        // a following dot are cut off, so a bad size ends as the widget's path with "size: "
        // before the problem. A fault from a child already carries a path such as "menu/play",
        // does not match the prefix and passes on unchanged.
        if (e.path().rfind(w.jsonPath, 0) != 0) throw;  // already told by a widget below
        std::string field = e.path().substr(w.jsonPath.size());
        if (!field.empty() && field[0] == '.') field.erase(0, 1);
        throw DataError(e.file(), w.path, field.empty() ? e.problem() : field + ": " + e.problem());
    }
    return w;
}

// A fault found when building, told like one found when reading.
[[noreturn]] void Fault(const std::string& file, const UIWidgetDescription& w, const std::string& problem) {
    throw DataError(file, w.path, problem);
}

// What a build needs from outside the file: the page's actions and the registered sprites.
void CheckNeeds(const std::string& file, const UIWidgetDescription& w, const UIActions& actions) {
    // Runs over the whole subtree before any object is created, so an unknown action or sprite
    // leaves nothing half built. It also guarantees that the later actions.at lookups find their
    // entry.
    if (!w.action.empty() && !actions.count(w.action))
        Fault(file, w, "action: expected one of the actions, found \"" + w.action + "\"");
    if (!w.sprite.empty() && !UISprites::Has(w.sprite))
        Fault(file, w, "sprite: no sprite \"" + w.sprite + "\" among the registered atlases");
    for (const UIWidgetDescription& c : w.children) CheckNeeds(file, c, actions);
}

// A path from a widget: "a/b" below it, "../a" beside it.
Transform* Below(const std::string& file, const UIWidgetDescription& w, GameObject* from,
                 const std::string& path, const char* field) {
    // For "../a" the three leading characters are dropped and the search starts at the parent. An
    // object without a parent has nothing beside it, which ends in the same fault as a name that
    // is not found.
    const bool beside = path.rfind("../", 0) == 0;
    Transform* base = beside ? from->transform()->parent() : from->transform();
    Transform* t = base ? base->Find(beside ? path.substr(3) : path) : nullptr;
    if (!t) Fault(file, w, std::string(field) + ": no widget \"" + path + "\" there");
    return t;
}

// The kind's own sprite is used when it is registered (a skin), else the face is a flat rectangle.
UISprite* Face(GameObject* g, const UIWidgetDescription& w, Vector2 size, Color color, int depth,
               const std::string& kindSprite = "") {
    auto* s = g->AddComponent<UISprite>();
    // The size, colour and depth passed in are only the kind's defaults; whatever the widget gives
    // wins, with sizes cut to whole units.
    s->SetDimensions(int(w.size ? w.size->x : size.x), int(w.size ? w.size->y : size.y));
    s->color = w.color.value_or(color);
    s->depth = w.depth.value_or(depth);
    s->SetSprite(w.sprite.empty() ? kindSprite : w.sprite);
    // When no atlas was found, the name is put back to the widget's own, which is empty for a
    // button that names none. The kind's sprite name thus does not stay behind on a flat face.
    if (!s->atlas) s->spriteName = w.sprite;
    if (w.pivot) s->pivot = *w.pivot;
    // Filling takes precedence over slicing: a sprite with borders is drawn as filled if the
    // widget asks for a fill, and as sliced otherwise. One nonzero border is enough to slice it.
    if (w.fill) {
        s->type = UISprite::Type::Filled;
        s->fillDirection = *w.fill;
        s->invert = w.invert;
    } else if (const UISpriteData* d = s->GetAtlasSprite();
               d && (d->borderLeft || d->borderRight || d->borderTop || d->borderBottom)) {
        s->type = UISprite::Type::Sliced;
    }
    if (w.fillAmount) s->SetFillAmount(*w.fillAmount);
    return s;
}

UILabel* Caption(GameObject* g, const std::string& text, int fontSize, int depth) {
    auto* l = g->AddComponent<UILabel>();
    l->SetText(text);
    l->fontSize = fontSize;
    l->depth = depth;
    // The width is a rough estimate of one font size per byte of text, with a floor of 200. At
    // size 24, "Play" comes to 96 and gets 200, while twelve letters get 288; the height is 32 for
    // both.
    l->SetDimensions(std::max<int>(int(text.size()) * fontSize, 200), fontSize + 8);
    return l;
}

UISprite* PlainBox(GameObject* parent, const char* name, Vector2 size, Color color, int depth) {
    GameObject* g = AddUIChild(parent, name);
    auto* s = g->AddComponent<UISprite>();
    s->SetDimensions(int(size.x), int(size.y));
    s->color = color;
    s->depth = depth;
    return s;
}

// Links between widgets (a bar's thumb, a forwarded slider) are made once the whole tree stands.
using Links = std::vector<std::function<void()>>;

GameObject* BuildWidget(const std::string& file, const UIWidgetDescription& w, GameObject* parent,
                        const UIActions& actions, const std::string& name, Links& links) {
    // The steps below run in a fixed order: object and position, anchor, the kind's components,
    // touch and drag parts, children, queued links, and last the active flag. Only this object can
    // take the name passed in; children keep the names from the file.
    GameObject* g = nullptr;
    if (parent) {
        g = AddUIChild(parent, name.empty() ? w.name : name);
    } else {
        // A widget without a parent becomes a root object, and its UI layer is set here by hand.
        g = GameObject::Create(name.empty() ? w.name : name);
        g->layer = LayerMask::NameToLayer("UI");
    }
    g->transform()->SetLocalPosition({w.at.x, w.at.y, 0});
    if (!w.tag.empty()) g->tag = w.tag;
    // The anchor comes first, so that it places the widget before anything else on it runs.
    if (w.anchorSide) {
        auto* anchor = g->AddComponent<UIAnchor>();
        anchor->side = *w.anchorSide;
        anchor->localOffset = w.anchorOffset;
    }
    UIProgressBar* bar = nullptr;
    switch (w.kind) {
        case UIKind::Empty:
            break;
        case UIKind::Panel: {
            auto* p = g->AddComponent<UIPanel>();
            p->depth = w.depth.value_or(0);
            p->alpha = w.alpha;
            break;
        }
        case UIKind::Box:
            Face(g, w, {100, 100}, Color::white(), 0);
            break;
        case UIKind::Label: {
            // A key wins over a text. It is also the label's first text, so the estimated width
            // comes from the key's length until a size from the file replaces it.
            const std::string text = w.key.empty() ? w.text : w.key;
            UILabel* l = Caption(g, text, w.fontSize.value_or(24), w.depth.value_or(10));
            if (w.size) l->SetDimensions(int(w.size->x), int(w.size->y));
            if (w.color) l->color = *w.color;
            if (w.pivot) l->pivot = *w.pivot;
            if (!w.key.empty()) g->AddComponent<UILocalize>()->key = w.key;
            break;
        }
        case UIKind::Button: {
            Face(g, w, {240, 64}, Color(0.2f, 0.35f, 0.2f, 0.95f), 5, kButtonSprite);
            g->AddComponent<UICollider>();
            auto* b = g->AddComponent<UIButton>();
            // The action is attached here for buttons and further down for the other kinds, so
            // each widget gets it once.
            if (!w.action.empty()) b->onClick.push_back(actions.at(w.action));
            if (!w.key.empty()) {
                GameObject* label = AddUIChild(g, "Label");
                label->transform()->SetLocalPosition({w.labelAt.x, w.labelAt.y, 0});
                UILabel* l = Caption(label, w.key, w.fontSize.value_or(26), 6);
                // A long caption shrinks to stay on its button.
                if (w.size) l->SetWidth(std::max(1, int(w.size->x) - 8));
                label->AddComponent<UILocalize>()->key = w.key;
            }
            break;
        }
        case UIKind::Bar:
            if (w.size) {
                // Follow knows these two part names, so a thumb path may refer to them although
                // the file does not describe them. Renaming them here means changing them there as
                // well. The fill has the higher depth so that it lies over the background.
                UISprite* back = PlainBox(g, "Background", *w.size, Color(0.15f, 0.15f, 0.15f, 0.9f), 1);
                UISprite* fill = PlainBox(g, "Foreground", *w.size, Color(0.95f, 0.6f, 0.1f, 1), 2);
                fill->type = UISprite::Type::Filled;
                fill->fillDirection = UISprite::FillDirection::Horizontal;
                bar = g->AddComponent<UIProgressBar>();
                bar->backgroundWidget = back;
                bar->foregroundWidget = fill;
            } else {
                // Without a size the bar makes no parts of its own and has no foreground, as the
                // reader refuses that field on bars. It can still move a thumb.
                bar = g->AddComponent<UIProgressBar>();
            }
            break;
        case UIKind::Slider: {
            UISprite* face = Face(g, w, {100, 100}, Color::white(), 0);
            g->AddComponent<UICollider>();
            auto* slider = g->AddComponent<UISlider>();
            slider->backgroundWidget = face;
            // Sharing the pointer lets sliders go through the same direction, steps and value code
            // as bars. The foreground is connected later, because it may be a child that does not
            // exist yet.
            bar = slider;
            break;
        }
        case UIKind::Texture: {
            auto* t = g->AddComponent<UITexture>();
            t->SetDimensions(int(w.size ? w.size->x : 100), int(w.size ? w.size->y : 100));
            t->color = w.color.value_or(Color::white());
            t->depth = w.depth.value_or(0);
            if (w.pivot) t->pivot = *w.pivot;
            break;
        }
        case UIKind::Grid: {
            auto* grid = g->AddComponent<UIGrid>();
            grid->cellWidth = w.cell.x;
            grid->cellHeight = w.cell.y;
            grid->maxPerLine = w.perLine;
            grid->arrangement = w.arrangement;
            break;
        }
        case UIKind::Scroll:
            g->AddComponent<UIScrollView>()->movement = w.movement;
            break;
    }
    // Any widget with an action is a button; a widget without a rectangle is touched over its size.
    if ((w.collider || !w.action.empty()) && !g->GetComponent<UICollider>()) {
        // An empty widget of size 300 by 80 gets a fixed touch area of that size. One with a
        // visible widget keeps the collider's automatic size, and so does one with neither widget
        // nor size.
        auto* touch = g->AddComponent<UICollider>();
        if (!g->GetComponent<UIWidget>() && w.size) {
            touch->autoSize = false;
            touch->size = {w.size->x, w.size->y, 0};
        }
    }
    if (!w.action.empty() && w.kind != UIKind::Button)
        g->AddComponent<UIButton>()->onClick.push_back(actions.at(w.action));
    if (w.dragScroll) g->AddComponent<UIDragScrollView>();
    if (w.dragObject) g->AddComponent<UIDragObject>();
    // Children add to the same list of links, so their references also wait until the whole tree
    // stands.
    for (const UIWidgetDescription& c : w.children) BuildWidget(file, c, g, actions, "", links);
    if (bar) {
        if (w.direction) bar->fillDirection = *w.direction;
        if (w.steps) bar->numberOfSteps = *w.steps;
        // The bar made with its own parts starts empty.
        const std::optional<float> value = w.kind == UIKind::Bar && w.size ? w.value.value_or(0) : w.value;
        // The lambda holds file and w by reference, so the links have to run while the layout that
        // owns them is alive; both build methods run them before returning. The value is set last,
        // after the foreground and thumb are in place, so that it is applied to them.
        links.push_back([&file, &w, g, bar, value] {
            if (!w.foreground.empty())
                bar->foregroundWidget =
                    Below(file, w, g, w.foreground, "foreground")->gameObject()->GetComponent<UIWidget>();
            if (!w.thumb.empty()) bar->thumb = Below(file, w, g, w.thumb, "thumb");
            if (value) bar->SetValue(*value);
        });
    }
    if (!w.forwardTo.empty()) {
        auto* forward = g->AddComponent<UISliderForward>();
        // The name is looked up from the parent, so "volume" means a sibling and ".." the parent
        // itself. CheckParts has already made sure that the description found this way is a
        // slider.
        links.push_back([&file, &w, parent, forward] {
            Transform* to =
                w.forwardTo == ".." ? parent->transform() : Below(file, w, parent, w.forwardTo, "forwardTo");
            forward->slider = to->gameObject()->GetComponent<UISlider>();
        });
    }
    // The object is hidden only after its components and children exist. Its links still run
    // afterwards, so a hidden bar already has its thumb and value when it is shown.
    if (!w.active) g->SetActive(false);
    return g;
}

// The description a path leads to from a widget ("a/b" below it, "../a" beside it, among siblings), or null.
const UIWidgetDescription* Follow(const UIWidgetDescription& from,
                                  const std::vector<UIWidgetDescription>& siblings, const std::string& path) {
    // Follows the same path rules as Below, but on descriptions, so that bad paths are found
    // before any object exists. A change to the rules has to be made in both.
    const bool beside = path.rfind("../", 0) == 0;
    const std::vector<UIWidgetDescription>* level = beside ? &siblings : &from.children;
    const UIWidgetDescription* owner = beside ? nullptr : &from;
    const std::string rest = beside ? path.substr(3) : path;
    const UIWidgetDescription* at = nullptr;
    std::size_t start = 0;
    // Takes one name per round. For "panel/bar/Foreground" it finds panel, then bar among panel's
    // children; Foreground is not described there, but a bar with a size makes it, so the bar's
    // own description is returned to show that the path is good.
    for (;;) {
        const std::size_t slash = rest.find('/', start);
        const std::string part =
            rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        at = nullptr;
        for (const UIWidgetDescription& c : *level)
            if (c.name == part) at = &c;
        // The parts a bar makes itself.
        if (!at && owner && owner->kind == UIKind::Bar && owner->size && slash == std::string::npos &&
            (part == "Background" || part == "Foreground"))
            return owner;
        // Ends at the first name that is not found, giving null, or at the last name of the path,
        // giving its description.
        if (!at || slash == std::string::npos) return at;
        owner = at;
        level = &at->children;
        start = slash + 1;
    }
}

// Checks what the building would find wrong (paths to parts, sliders to forward to) on the
// descriptions, so that a layout that builds at all builds whole.
void CheckParts(const std::string& file, const UIWidgetDescription& w,
                const std::vector<UIWidgetDescription>& siblings, const UIWidgetDescription* parent) {
    if (!w.foreground.empty() && !Follow(w, siblings, w.foreground))
        Fault(file, w, "foreground: no widget \"" + w.foreground + "\" there");
    if (!w.thumb.empty() && !Follow(w, siblings, w.thumb))
        Fault(file, w, "thumb: no widget \"" + w.thumb + "\" there");
    // Names in forwardTo start from the parent while Follow starts from the widget itself, so
    // "volume" is passed on as "../volume". A path ending in a part that a bar makes for itself
    // yields the bar, which the kind check then refuses.
    if (!w.forwardTo.empty()) {
        const UIWidgetDescription* target =
            w.forwardTo == ".." ? parent : Follow(w, siblings, "../" + w.forwardTo);
        if (!target) Fault(file, w, "forwardTo: no widget \"" + w.forwardTo + "\" beside it");
        if (target->kind != UIKind::Slider)
            Fault(file, w, "forwardTo: \"" + w.forwardTo + "\" is not a slider");
    }
    // One level down, this widget's children are each other's siblings and this widget is their
    // parent.
    for (const UIWidgetDescription& c : w.children) CheckParts(file, c, w.children, &w);
}

std::vector<UIWidgetDescription> ReadList(const DataValue& list, const std::string& parentPath) {
    std::vector<UIWidgetDescription> out;
    std::set<std::string> names;
    const auto items = list.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        UIWidgetDescription w = ReadWidget(items[i], parentPath, i);
        // Top-level names get the same uniqueness check as children do in ReadFields, without a
        // parent to name in the message.
        if (!names.insert(w.name).second)
            throw DataError(list.file(), w.path, "a second widget of that name");
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace

UILayout UILayout::Parse(const std::string& text, const std::string& file) {
    const DataFile data = DataFile::Parse(text, file);
    const DataValue root = data.root();
    UILayout layout;
    layout.file_ = file;
    // The lists are filled through these local pointers and reach the layout only after every
    // check has passed, so a fault means no layout is returned.
    auto widgets = std::make_shared<std::vector<UIWidgetDescription>>();
    auto templates = std::make_shared<std::map<std::string, UIWidgetDescription>>();
    if (auto list = root.Find("widgets")) *widgets = ReadList(*list, "");
    if (auto t = root.Find("templates"))
        for (const auto& [name, described] : t->Members())
            templates->emplace(name, ReadWidget(described, "", 0));
    // Either list alone is enough; a file that holds only templates builds nothing through Build
    // but still serves BuildTemplate.
    if (widgets->empty() && templates->empty()) root.Fail("no \"widgets\" and no \"templates\"");
    for (const UIWidgetDescription& w : *widgets) CheckParts(file, w, *widgets, nullptr);
    // A template's root is checked as its own only sibling with no parent, because where it will
    // be placed is not known yet. A root that forwards to ".." is therefore refused, while its
    // descendants may refer to each other freely.
    for (const auto& [name, w] : *templates) CheckParts(file, w, {w}, nullptr);
    layout.widgets_ = std::move(widgets);
    layout.templates_ = std::move(templates);
    return layout;
}

UILayout UILayout::Read(const std::string& path) {
    auto text = ReadTextFile(path);
    if (!text) throw DataError(path, "", "cannot be read");
    return Parse(*text, path);
}

std::vector<GameObject*> UILayout::Build(GameObject* parent, const UIActions& actions) const {
    // Every top-level widget is checked before the first one is built, so a missing action in the
    // last leaves the scene untouched.
    for (const UIWidgetDescription& w : *widgets_) CheckNeeds(file_, w, actions);
    std::vector<GameObject*> built;
    Links links;
    for (const UIWidgetDescription& w : *widgets_)
        built.push_back(BuildWidget(file_, w, parent, actions, "", links));
    // Links wait for all the top-level widgets and not just their own, since a path may lead to a
    // sibling that comes later in the file.
    for (auto& link : links) link();
    return built;
}

GameObject* UILayout::BuildTemplate(const std::string& templateName, GameObject* parent,
                                    const UIActions& actions, const std::string& name) const {
    // Templates are found by their key in the file, which may differ from the name of the widget
    // inside.
    auto it = templates_->find(templateName);
    if (it == templates_->end()) throw DataError(file_, "templates." + templateName, "no such template");
    CheckNeeds(file_, it->second, actions);
    Links links;
    // An empty name keeps the one from the template. Giving names such as "Row1" and "Row2" lets
    // several copies under one parent be told apart by path.
    GameObject* built = BuildWidget(file_, it->second, parent, actions, name, links);
    for (auto& link : links) link();
    return built;
}

GameObject* UIFind(GameObject* root, const std::string& path, const std::string& file) {
    Transform* t = root->transform()->Find(path);
    // A missing widget throws here, so callers can use the result without a null check.
    if (!t) throw DataError(file, path, "missing: the page's code needs this widget");
    return t->gameObject();
}

}  // namespace engine

/*
 * Draws each map's tutorial pages as small textures from a JSON description and connects them to a
 * panel built from a layout file. The first MapTutorial call reads and draws the pages of every
 * map at once, and the result is kept for the rest of the program. Later calls only look the map
 * up by name, build the panel under the given UI root and hand the pictures and widgets to a
 * Tutorial component.
 */
#include "content/ui/TutorialPanel.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "content/ui/Layouts.h"
#include "engine/core/DataFile.h"
#include "engine/render/Texture.h"
#include "game/events/Tutorial.h"

namespace content {

namespace {

using namespace engine;

// A page's picture is the 1280 x 720 screen at a fifth of its size.
constexpr int kPictureW = 256, kPictureH = 144;
constexpr float kPictureScale = 0.2f;

struct Rect {
    float x, y, w, h;
};

struct MapTutorialPages {
    int mapNo = 0;
    std::vector<std::shared_ptr<Texture>> pages;
};

// Takes a rectangle in screen pixels. Edges are cut down to whole picture pixels and the far edge
// is left out, so x 100 with width 203 fills columns 20 to 59, and one 3 wide at x 101 fills none.
// Clipping to the picture keeps SetPixel in range.
void Fill(Texture2D& t, const Rect& r, const Color& c) {
    const int x0 = std::max(0, int(r.x * kPictureScale)), y0 = std::max(0, int(r.y * kPictureScale));
    const int x1 = std::min(kPictureW, int((r.x + r.w) * kPictureScale));
    const int y1 = std::min(kPictureH, int((r.y + r.h) * kPictureScale));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) t.SetPixel(x, y, c);
}

std::map<std::string, MapTutorialPages> ReadTutorials() {
    const std::string path = ContentDir() + "/maps/tutorials.json";
    auto text = ReadTextFile(path);
    if (!text) throw DataError(path, "", "cannot be read");
    const DataFile data = DataFile::Parse(*text, path);
    const DataValue screen = data.root().Object("screen");
    const Color background = screen.Get("color").AsRgb(), dim = screen.Get("control").AsRgb(),
                lit = screen.Get("lit").AsRgb();
    std::map<std::string, Rect> controls;
    for (const auto& [name, v] : screen.Object("controls").Members()) {
        auto n = v.AsNumbers(4, 0, 1280);
        controls[name] = {n[0], n[1], n[2], n[3]};
    }
    std::map<std::string, MapTutorialPages> out;
    for (const auto& [map, v] : data.root().Object("maps").Members()) {
        // A name unknown to Maps() is refused, so a misspelt map is reported instead of leaving a
        // tutorial that never shows.
        if (!Maps().count(map)) v.Fail("no map of that name in maps.json");
        MapTutorialPages& t = out[map];
        t.mapNo = v.Integer("mapNo", 0, 1000000);
        for (const DataValue& page : v.Get("pages").Items(1)) {
            auto picture = std::make_shared<Texture2D>(kPictureW, kPictureH);
            Fill(*picture, {0, 0, 1280, 720}, background);
            // Later fills cover earlier ones, so the order must stay background, dim controls, lit
            // controls. A page naming one control shows that one lit and the others dim.
            for (const auto& [name, r] : controls) Fill(*picture, r, dim);
            for (const DataValue& name : page.Items(1)) {
                auto c = controls.find(name.AsText());
                // Fail must not return, as the next line uses the iterator.
                if (c == controls.end()) name.Fail("no control of that name under screen/controls");
                Fill(*picture, c->second, lit);
            }
            picture->Apply();
            t.pages.push_back(picture);
        }
    }
    return out;
}

const std::map<std::string, MapTutorialPages>& Tutorials() {
    // If reading throws, the static stays uninitialised and the next call reads the file again.
    static const std::map<std::string, MapTutorialPages> all = ReadTutorials();
    return all;
}

}  // namespace

void MapTutorial(const std::string& map, GameObject* uiRoot) {
    auto found = Tutorials().find(map);
    // A map without a tutorial leaves before anything is created, so its UI root stays untouched.
    if (found == Tutorials().end()) return;
    GameObject* holder = GameObject::Create("Tutorial");
    // Both components are made before the layout because its click handlers capture plain pointers
    // to them. The holder therefore has to live as long as the panel's buttons do.
    auto* tutorial = holder->AddComponent<Tutorial>();
    auto* button = holder->AddComponent<TutorialButton>();
    const UILayout layout = ui::ReadLayout("tutorial.json");
    layout.Build(uiRoot, {{"Tutorial.Open", [button] { button->OnClick(); }},
                 {"Tutorial.Next", [tutorial] { tutorial->NextClick(); }},
                 {"Tutorial.Back", [tutorial] { tutorial->BackClick(); }},
                 {"Tutorial.Close", [tutorial] { tutorial->CloseTutorial(); }}});
    GameObject* panel = UIFind(uiRoot, "Tutorial", layout.file());
    tutorial->mapNo = found->second.mapNo;
    tutorial->PageImages = found->second.pages;
    tutorial->BodyPanel = panel;
    tutorial->ViewPanel = UIFind<UITexture>(panel, "View", layout.file());
    tutorial->NextButton = UIFind(panel, "Next", layout.file());
    tutorial->BackButton = UIFind(panel, "Back", layout.file());
}

}  // namespace content

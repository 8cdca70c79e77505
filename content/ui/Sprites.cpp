/*
 * Turns a JSON description of sprites into an atlas whose pictures are painted from simple shapes.
 * ReadSprites walks the sprites, ReadShape checks each shape and stores it as a plain Shape, and
 * PaintShape later replays it on the painter. All checks are made while reading, so the painting
 * step works from values already within range. LoadSprites registers the finished atlas, or logs
 * the data error and returns false.
 */
#include "content/ui/Sprites.h"

#include <map>
#include <set>

#include "content/Content.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/ui/UISprites.h"

namespace content {

namespace {

using engine::DataValue;
using engine::Vector2;
using engine::ProceduralTexture::ShapePainter;

// Must keep the order of Kind, because ReadShape casts the position of the chosen name straight to
// the enum and uses it again to name the kind in an error. "arc" at index 3 gives Kind::Arc.
const std::vector<std::string> kShapes{"box", "circle", "ring", "arc", "line", "polygon"};
enum class Kind { Box, Circle, Ring, Arc, Line, Polygon };
// The limit for shape measures: coordinates may run from -4096 to 4096, radii and widths from 0 to
// 4096.
constexpr float kFar = 4096;

// A shape as the file describes it, checked; painted when the atlas is first drawn.
struct Shape {
    // One struct serves all kinds, and ReadShape fills only the fields its kind uses, leaving the
    // others at their defaults.
    Kind kind = Kind::Box;
    Vector2 at, size, from, to;
    float radius = 0, width = 0, fromAngle = 0, toAngle = 0;
    std::vector<Vector2> points;
    engine::Color bottom, top;
    bool cut = false;
};

Vector2 Point(const DataValue& v) {
    auto p = v.AsNumbers(2, -kFar, kFar);
    return {p[0], p[1]};
}

// The fields each kind of shape reads; another is a mistake worth hearing about.
const std::map<Kind, std::set<std::string>> kFields{
    {Kind::Box, {"size", "radius", "bottom", "top"}},
    {Kind::Circle, {"radius"}},
    {Kind::Ring, {"radius", "width"}},
    {Kind::Arc, {"radius", "width", "from", "to"}},
    {Kind::Line, {"from", "to", "width"}},
    {Kind::Polygon, {"points"}},
};

Shape ReadShape(const DataValue& j) {
    if (!j.IsObject()) j.Expected("a shape object");
    Shape s;
    s.kind = Kind(j.Choice("shape", kShapes));
    // Checked before the values are read, so a misspelled field is reported and not silently
    // ignored. Four names are allowed for every kind; "from" passes for an arc or a line but fails
    // for a circle.
    for (const auto& [field, value] : j.Members())
        if (field != "shape" && field != "at" && field != "color" && field != "cut" && !kFields.at(s.kind).count(field))
            value.Fail("not a field of a " + kShapes[std::size_t(s.kind)]);
    if (auto v = j.Find("at")) s.at = Point(*v);
    s.cut = j.Flag("cut", false);
    // Either name makes the box two-coloured, and then both are asked for, so giving "top" alone
    // is an error. In every other case "color" fills both ends.
    if (s.kind == Kind::Box && (j.Has("bottom") || j.Has("top"))) {
        s.bottom = j.Get("bottom").AsRgba();
        s.top = j.Get("top").AsRgba();
    } else {
        s.bottom = s.top = j.Get("color").AsRgba();
    }
    switch (s.kind) {
        case Kind::Box:
            s.size = Point(j.Get("size"));
            // Only a box may leave out its radius, which is then 0; circles, rings and arcs have
            // to give theirs.
            s.radius = j.Number("radius", 0, kFar, 0);
            break;
        case Kind::Circle: s.radius = j.Number("radius", 0, kFar); break;
        case Kind::Ring:
        case Kind::Arc:
            s.radius = j.Number("radius", 0, kFar);
            s.width = j.Number("width", 0, kFar);
            if (s.kind == Kind::Arc) {
                s.fromAngle = j.Number("from", -720, 720);
                s.toAngle = j.Number("to", -720, 720);
                // Angles must increase, so an arc across zero cannot be written as 330 to 30.
                // Write it as -30 to 30 or 330 to 390, which the range of -720 to 720 allows.
                if (s.toAngle <= s.fromAngle) j.Get("to").Expected("an angle past \"from\"");
            }
            break;
        case Kind::Line:
            s.from = Point(j.Get("from"));
            s.to = Point(j.Get("to"));
            s.width = j.Number("width", 0, kFar);
            break;
        case Kind::Polygon:
            // A polygon needs at least three points.
            for (const DataValue& p : j.Get("points").Items(3)) s.points.push_back(Point(p));
            break;
    }
    return s;
}

// Kinds with a single colour paint with top, which ReadShape has set to the same value as bottom.
void PaintShape(ShapePainter& painter, const Shape& s) {
    painter.SetCutting(s.cut);
    switch (s.kind) {
        case Kind::Box: painter.Box(s.at, s.size, s.radius, s.bottom, s.top); break;
        case Kind::Circle: painter.Circle(s.at, s.radius, s.top); break;
        case Kind::Ring: painter.Ring(s.at, s.radius, s.width, s.top); break;
        case Kind::Arc: painter.Arc(s.at, s.radius, s.width, s.fromAngle, s.toAngle, s.top); break;
        case Kind::Line: painter.Line(s.from, s.to, s.width, s.top); break;
        case Kind::Polygon: painter.Polygon(s.points, s.top); break;
    }
    // Cutting is a state held by the painter, so it is switched off again and does not outlast the
    // shape that asked for it.
    painter.SetCutting(false);
}

}  // namespace

std::shared_ptr<engine::UIAtlas> ReadSprites(const std::string& path) {
    const engine::DataFile file = engine::DataFile::Read(path);
    const DataValue root = file.root();
    engine::UIAtlasBuilder atlas("Sprites", root.Number("pixelSize", 0.05f, 20));
    const auto sprites = root.Object("sprites").Members();
    if (sprites.empty()) root.Get("sprites").Expected("at least one sprite");
    for (const auto& [name, sprite] : sprites) {
        if (!sprite.IsObject()) sprite.Expected("a sprite object");
        // Sizes are read as floats and cut down to whole pixels below, so 10.9 becomes 10.
        const std::vector<float> size = sprite.Get("size").AsNumbers(2, 1, 2048);
        std::vector<Shape> shapes;
        for (const DataValue& shape : sprite.Get("shapes").Items(1)) shapes.push_back(ReadShape(shape));
        int border[4] = {0, 0, 0, 0};
        if (auto b = sprite.Find("border")) {
            if (b->IsList()) {
                auto four = b->AsNumbers(4, 0, 1024);
                for (int i = 0; i < 4; ++i) border[i] = int(four[std::size_t(i)]);
            } else {
                border[0] = border[1] = border[2] = border[3] = b->AsInteger(0, 1024);
            }
            // The first two borders share the width and the last two the height. In a sprite 20
            // wide, a single border of 12 fails because 12 + 12 is 24, while 10 just fits.
            if (border[0] + border[1] > int(size[0]) || border[2] + border[3] > int(size[1]))
                b->Expected("borders within the sprite's size");
        }
        // The shapes are moved into the painting callback, which must own them because it runs
        // after this loop's variables are gone.
        atlas.Add(
            name, int(size[0]), int(size[1]),
            [shapes = std::move(shapes)](ShapePainter& painter) {
                for (const Shape& s : shapes) PaintShape(painter, s);
            },
            border[0], border[1], border[2], border[3]);
    }
    return atlas.Build();
}

bool LoadSprites() {
    try {
        // ReadSprites has to finish before anything is registered, so one faulty sprite keeps out
        // the whole atlas. Only DataError is caught; another exception goes on to the caller.
        engine::UISprites::Register(ReadSprites(ContentDir() + "/ui/sprites.json"));
        return true;
    } catch (const engine::DataError& e) {
        engine::Debug::LogError(e.what());
        return false;
    }
}

}  // namespace content

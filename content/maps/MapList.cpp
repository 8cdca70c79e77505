/*
 * Turns the text of the map selection into cards and refuses it unless it agrees with the loaded
 * maps. ParseMapList reads the top list and the categories first and cross-checks them afterwards,
 * because a top card may name a category that is read later. GameMapList keeps one parsed list for
 * the whole run.
 */
#include "content/maps/MapList.h"

#include <set>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "engine/core/DataFile.h"

namespace content {

namespace {

using engine::DataValue;

MapCard ReadCard(const DataValue& v) {
    MapCard c;
    if (!v.IsObject()) v.Expected("a card object");
    c.map = v.Text("map", "");
    c.category = v.Text("category", "");
    // The two tests are equal when both names are empty or both are filled, so this one comparison
    // refuses both cases.
    if (c.map.empty() == c.category.empty()) v.Fail("a card names either a \"map\" or a \"category\"");
    c.title = v.Text("title");
    c.info = v.Text("info", "");
    c.color = v.Get("color").AsRgb();
    return c;
}

std::vector<MapCard> ReadCards(const DataValue& list) {
    std::vector<MapCard> out;
    for (const DataValue& item : list.Items(1)) out.push_back(ReadCard(item));
    return out;
}

}  // namespace

MapList ParseMapList(const std::string& text, const std::string& file) {
    const engine::DataFile data = engine::DataFile::Parse(text, file);
    const DataValue root = data.root();
    MapList list;
    list.top = ReadCards(root.Get("top"));
    if (auto cats = root.Find("categories"))
        for (const auto& [name, cards] : cats->Members()) list.categories[name] = ReadCards(cards);

    // Shared by all calls of check, so a map in the top list and again in a category counts as
    // listed twice.
    std::set<std::string> listed;
    auto check = [&](const std::vector<MapCard>& cards, const DataValue& at, bool top) {
        // ReadCards makes one card per item in the same order, so items[i] is the source of
        // cards[i] and gives the error its place in the file.
        const auto items = at.Items();
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const MapCard& c = cards[i];
            if (!c.category.empty()) {
                if (!top) items[i].Get("category").Fail("a category lists maps, not categories");
                if (!list.categories.count(c.category)) items[i].Get("category").Fail("no such category");
                continue;
            }
            if (!Maps().count(c.map)) items[i].Get("map").Fail("no map of that name in maps.json");
            if (!listed.insert(c.map).second) items[i].Get("map").Fail("listed twice");
        }
    };
    check(list.top, root.Get("top"), true);
    for (const auto& [name, cards] : list.categories) check(cards, root.Get("categories").Get(name), false);
    for (const auto& [name, figures] : Maps())
        if (!listed.count(name)) root.Get("top").Fail("the map " + name + " is not listed");
    return list;
}

const MapList& GameMapList() {
    // If the lambda throws, the static stays unset and the next call reads the file again.
    static const MapList list = [] {
        const std::string path = ContentDir() + "/maps/map_list.json";
        auto text = engine::ReadTextFile(path);
        if (!text) throw engine::DataError(path, "", "cannot be read");
        return ParseMapList(*text, path);
    }();
    return list;
}

}  // namespace content

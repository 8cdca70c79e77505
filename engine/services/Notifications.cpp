/*
 * Holds channels and notifications in memory and mirrors them to a JSON file. The constructor
 * loads the file, and the methods that change the lists save it again at once. Schedule adds an
 * entry that is not yet displayed, Tick flips its flag when the clock reaches the fire time, and
 * the cancel calls remove entries. Waiting and displayed notifications share items_ and differ
 * only by that flag.
 */
#include "engine/services/Notifications.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The cast drops fractions, so a time of 12.9 s is stored as 12 and a reloaded notification can
// become due up to a second earlier.
long long ToSeconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::chrono::system_clock::time_point FromSeconds(long long s) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(s));
}

}  // namespace

LocalNotifications::LocalNotifications()
    : ServiceSystem("notifications"),
      path_((fs::path(Application::persistentDataPath()) / "notifications.json").string()),
      clock_([] { return std::chrono::system_clock::now(); }) {
    Load();
}

void LocalNotifications::Load() {
    std::error_code ec;
    // A missing file is no error: the lists stay empty and nextId_ stays 1.
    if (!fs::is_regular_file(path_, ec)) return;
    try {
        std::ifstream in(path_, std::ios::binary);
        json j = json::parse(in);
        // Everything is read into locals and moved into the members after the last entry, so an
        // exception halfway leaves the object empty rather than half filled.
        std::vector<NotificationChannel> channels;
        for (const auto& c : j.at("channels")) {
            NotificationChannel ch;
            // A field read with at is required, and its absence rejects the whole file. One read
            // with value falls back to the given default when absent, though a type that cannot be
            // converted still throws.
            ch.id = c.at("id").get<std::string>();
            ch.name = c.value("name", "");
            ch.description = c.value("description", "");
            ch.importance = c.value("importance", 3);
            ch.enableLights = c.value("enableLights", false);
            ch.enableVibration = c.value("enableVibration", false);
            ch.canBypassDnd = c.value("canBypassDnd", false);
            ch.canShowBadge = c.value("canShowBadge", false);
            ch.lockScreenVisibility = c.value("lockScreenVisibility", 0);
            ch.vibrationPattern = c.value("vibrationPattern", std::vector<long long>{});
            channels.push_back(std::move(ch));
        }
        std::vector<ScheduledNotification> items;
        int nextId = 1;
        for (const auto& n : j.at("notifications")) {
            ScheduledNotification s;
            s.id = n.at("id").get<int>();
            s.channel = n.at("channel").get<std::string>();
            s.displayed = n.value("displayed", false);
            s.notification.title = n.value("title", "");
            s.notification.text = n.value("text", "");
            s.notification.smallIcon = n.value("smallIcon", "");
            s.notification.largeIcon = n.value("largeIcon", "");
            s.notification.fireTime = FromSeconds(n.at("fireTime").get<long long>());
            // The counter is not stored but rebuilt as one past the highest id: entries 2 and 7
            // give 8. Ids are thus unique among the kept entries, while a cancelled one may be
            // used again after a restart.
            nextId = std::max(nextId, s.id + 1);
            items.push_back(std::move(s));
        }
        channels_ = std::move(channels);
        items_ = std::move(items);
        nextId_ = nextId;
    } catch (const std::exception& e) {
        // Keep the unreadable file for a look; start with none.
        std::string aside = path_ + ".bad";
        // Once moved aside, the unreadable content is out of reach of the next Save, which writes
        // to path_.
        fs::rename(path_, aside, ec);
        Debug::LogWarning("notifications: " + path_ + " cannot be read (" + e.what() + "); kept as " + aside);
    }
}

// Rewrites the whole file from both lists, with key names that must match those in Load. A file
// that cannot be written or replaced is only logged, and the lists in memory stay in force.
void LocalNotifications::Save() const {
    json j;
    j["channels"] = json::array();
    for (const auto& c : channels_)
        j["channels"].push_back({{"id", c.id},
                                 {"name", c.name},
                                 {"description", c.description},
                                 {"importance", c.importance},
                                 {"enableLights", c.enableLights},
                                 {"enableVibration", c.enableVibration},
                                 {"canBypassDnd", c.canBypassDnd},
                                 {"canShowBadge", c.canShowBadge},
                                 {"lockScreenVisibility", c.lockScreenVisibility},
                                 {"vibrationPattern", c.vibrationPattern}});
    j["notifications"] = json::array();
    for (const auto& s : items_)
        j["notifications"].push_back({{"id", s.id},
                                      {"channel", s.channel},
                                      {"displayed", s.displayed},
                                      {"title", s.notification.title},
                                      {"text", s.notification.text},
                                      {"smallIcon", s.notification.smallIcon},
                                      {"largeIcon", s.notification.largeIcon},
                                      {"fireTime", ToSeconds(s.notification.fireTime)}});
    // Write beside and rename, so a crash mid-write leaves the old file whole.
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    std::string tmp = path_ + ".tmp";
    {
        // The enclosing block closes the stream before the rename, since some platforms refuse to
        // rename an open file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2);
        // A failed open is caught here too, because it leaves the stream in a failed state.
        // Returning early keeps the previous file in place.
        if (!out) {
            Debug::LogWarning("notifications: cannot write " + tmp);
            return;
        }
    }
    fs::rename(tmp, path_, ec);
    if (ec) Debug::LogWarning("notifications: cannot replace " + path_ + ": " + ec.message());
}

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    // The id is the key: a known channel is overwritten in place, so ids stay unique and the order
    // is kept.
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](auto& c) { return c.id == channel.id; });
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
    Say("channel '" + channel.id + "' registered");
    Save();
}

// The pointer leads into channels_, and a later RegisterChannel may reallocate that vector. Use it
// at once or copy the channel.
const NotificationChannel* LocalNotifications::FindChannel(std::string_view id) const {
    for (const auto& c : channels_)
        if (c.id == id) return &c;
    return nullptr;
}

int LocalNotifications::Schedule(const LocalNotification& notification, std::string_view channelId) {
    if (!FindChannel(channelId)) {
        Say("no channel '" + std::string(channelId) + "': notification \"" + notification.title +
            "\" dropped");
        return -1;
    }
    ScheduledNotification s{nextId_++, std::string(channelId), notification, false};
    long long in = ToSeconds(notification.fireTime) - ToSeconds(now());
    // Only the message is clamped. A fire time 30 s in the past prints "in 0 s", is stored
    // unchanged and becomes due at the next Tick.
    Say("\"" + notification.title + "\" scheduled in " + std::to_string(std::max(0LL, in)) + " s");
    items_.push_back(std::move(s));
    Save();
    return items_.back().id;
}

void LocalNotifications::CancelAllDisplayed() {
    auto n = std::erase_if(items_, [](auto& s) { return s.displayed; });
    if (n == 0) return;
    Say(std::to_string(n) + " displayed cancelled");
    Save();
}

void LocalNotifications::CancelAll() {
    if (items_.empty()) return;
    items_.clear();
    Say("all cancelled");
    Save();
}

// Returns copies, so the result is a snapshot that later changes do not touch.
std::vector<ScheduledNotification> LocalNotifications::scheduled() const {
    std::vector<ScheduledNotification> out;
    for (const auto& s : items_)
        if (!s.displayed) out.push_back(s);
    return out;
}

std::vector<ScheduledNotification> LocalNotifications::displayed() const {
    std::vector<ScheduledNotification> out;
    for (const auto& s : items_)
        if (s.displayed) out.push_back(s);
    return out;
}

void LocalNotifications::Tick() {
    bool any = false;
    // Displayed entries stay in items_, so a non-empty list does not mean that something is
    // waiting.
    for (const auto& s : items_) any |= !s.displayed;
    if (!any) return;
    // Read once, so the entries of this pass are compared with the same instant; a fire time equal
    // to it counts as due.
    auto t = now();
    bool changed = false;
    for (auto& s : items_) {
        if (s.displayed || s.notification.fireTime > t) continue;
        s.displayed = true;
        changed = true;
        Say("shown: " + s.notification.title + ": " + s.notification.text);
    }
    // One save covers all entries shown in this pass. Storing the flag keeps them from being shown
    // again on the next run.
    if (changed) Save();
}

}  // namespace engine

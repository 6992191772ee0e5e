/*
 * Records notification calls in the ads log and keeps channels and pending notifications as JSON
 * arrays. Each accepted change rewrites the store in the log's folder, and the constructor reads
 * it back, so channels and ids carry over between runs. A channel must be registered before
 * anything is sent to it. Entries stay pending until CancelAllNotifications, whatever their fire
 * time.
 */
#include "services/sim/SimNotifications.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"

namespace svc::sim {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* ImportanceName(Importance i) {
    switch (i) {
        case Importance::None: return "None";
        case Importance::Low: return "Low";
        case Importance::Default: return "Default";
        case Importance::High: return "High";
    }
    return "Default";
}

// An empty result means memory only; the constructor and Save then skip the disk.
std::string StorePath(const std::string& dir) {
    return dir.empty() ? std::string() : (fs::path(dir) / "notifications.json").string();
}

json Call(const char* op) { return json{{"svc", "notifications"}, {"kind", "call"}, {"op", op}}; }

}  // namespace

std::string SimNotifications::IsoLocal(const eng::LocalDateTime& t) {
    const time_t unix = static_cast<time_t>(t.ToUnixSeconds());
    std::tm lt{};
    localtime_r(&unix, &lt);
    // Seconds east of UTC at that moment, so daylight saving at the fire time is included. The
    // sign is printed separately to keep it off the minutes: -12600 gives a = 12600, then 3 hours
    // and 1800 / 60 = 30 minutes, "-03:30".
    const long off = lt.tm_gmtoff;
    const long a = off < 0 ? -off : off;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", lt.tm_year + 1900, lt.tm_mon + 1,
                  lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, t.millisecond, off < 0 ? '-' : '+', a / 3600,
                  a % 3600 / 60);
    return buf;
}

SimNotifications::SimNotifications(SimHub& hub) : hub_(hub) {
    const std::string path = StorePath(hub_.log().dir());
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad text gives a discarded value, which fails is_object below. A
    // missing array reads as null and fails too.
    json doc = json::parse(text.str(), nullptr, false);
    if (!doc.is_object() || !doc.value("channels", json()).is_array() || !doc.value("pending", json()).is_array()) {
        eng::Debug::LogError("Simulated notifications: " + path + " is not a notification store; starting empty");
        return;
    }
    channels_ = doc["channels"];
    pending_ = doc["pending"];
    // Keeps new ids above all pending ones even if the stored nextId is lower: pending ids 3 and 7
    // with nextId 5 give at least 8.
    for (const json& p : pending_)
        if (p.contains("id") && p["id"].is_number_integer()) nextId_ = std::max(nextId_, p["id"].get<int>() + 1);
    nextId_ = std::max(nextId_, doc.value("nextId", 1));
}

void SimNotifications::Save() {
    const std::string path = StorePath(hub_.log().dir());
    if (path.empty()) return;
    std::string error;
    // A failed write is only logged; the state in memory stays in use.
    if (!eng::WriteTextFileAtomic(path, json{{"channels", channels_}, {"pending", pending_}, {"nextId", nextId_}}.dump(2) + "\n", error)) eng::Debug::LogError("Simulated notifications: " + error);
}

void SimNotifications::RegisterNotificationChannel(const NotificationChannel& c) {
    json entry{{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", ImportanceName(c.importance)}};
    json rec = Call("RegisterNotificationChannel");
    rec["channel"] = entry;
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    // A known id is overwritten in place, so registering a channel again updates it without adding
    // a second entry.
    for (json& e : channels_)
        if (e.value("id", "") == c.id) {
            e = std::move(entry);
            Save();
            return;
        }
    channels_.push_back(std::move(entry));
    Save();
}

void SimNotifications::CancelAllNotifications() {
    json rec = Call("CancelAllNotifications");
    rec["cancelled"] = pending_.size();
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    // Channels and nextId_ are kept, so the ids of cancelled notifications are not handed out
    // again.
    pending_ = json::array();
    Save();
}

int SimNotifications::SendNotification(const Notification& n, const std::string& channelId) {
    json rec = Call("SendNotification");
    rec["channel"] = channelId;
    rec["title"] = n.title;
    bool known = false;
    for (const json& c : channels_) known = known || c.value("id", "") == channelId;
    if (!known) {
        rec["error"] = "unknown_channel";
        hub_.log().Write(SimLog::File::Ads, std::move(rec));
        // Nothing is stored and no id is used up.
        return -1;
    }
    const int id = nextId_++;
    json entry{{"id", id},
               {"channel", channelId},
               {"title", n.title},
               {"text", n.text},
               {"smallIcon", n.smallIcon},
               {"largeIcon", n.largeIcon},
               {"fireTimeLocal", IsoLocal(n.fireTime)},
               {"intentData", n.intentData}};
    rec["id"] = id;
    rec["fireTimeLocal"] = entry["fireTimeLocal"];
    // A past fire time only adds a warning; the notification is still stored and gets its id.
    if (n.fireTime < eng::LocalDateTime::Now()) rec["warning"] = "past";
    hub_.log().Write(SimLog::File::Ads, std::move(rec));
    pending_.push_back(std::move(entry));
    Save();
    return id;
}

}  // namespace svc::sim

// Small recording stand-ins of the analytics, attribution and notification
// services, installed into svc::Services for one test; every call also goes
// into a shared journal so tests can check the order across services.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "services/Services.h"

namespace pptest {

using Journal = std::vector<std::string>;

// The letter before the value names the type held, so an expected string tells the integer 3
// ("n=i:3") from the text "3" ("n=s:3"). Doubles get six decimals from std::to_string: 0.5 reads
// "n=d:0.500000".
inline std::string ParamText(const svc::Parameter& p) {
    if (auto* s = std::get_if<std::string>(&p.value)) return p.name + "=s:" + *s;
    if (auto* i = std::get_if<int64_t>(&p.value)) return p.name + "=i:" + std::to_string(*i);
    return p.name + "=d:" + std::to_string(std::get<double>(p.value));
}

struct RecordingAnalytics final : svc::IAnalytics {
    explicit RecordingAnalytics(Journal& j) : journal(j) {}
    struct Event {
        std::string name;
        std::vector<svc::Parameter> params;
        std::string text() const {
            std::string t = name;
            for (const auto& p : params) t += " " + ParamText(p);
            return t;
        }
    };
    // Hands over to the two-argument form with no parameters, so an event logged by name alone
    // still gives one entry in events and one journal line.
    void LogEvent(const std::string& name) override { LogEvent(name, {}); }
    void LogEvent(const std::string& name, const std::vector<svc::Parameter>& params) override {
        events.push_back({name, params});
        journal.push_back("analytics " + events.back().text());
    }
    Journal& journal;
    std::vector<Event> events;
};

// Start keeps the whole config, as its journal line shows just the environment; revenue and events
// leave nothing but their journal text.
struct RecordingAdjust final : svc::IAdjust {
    explicit RecordingAdjust(Journal& j) : journal(j) {}
    void Start(const svc::AdjustConfig& c) override {
        starts.push_back(c);
        journal.push_back("adjust Start " + c.environment);
    }
    void TrackAdRevenue(const svc::AdjustAdRevenue& r) override {
        journal.push_back("adjust revenue " + r.source + " " + std::to_string(r.revenue) + " " + r.currency);
    }
    void TrackEvent(const svc::AdjustEvent& e) override {
        journal.push_back("adjust event " + e.token + " " + std::to_string(e.revenue) + " " + e.currency);
    }
    Journal& journal;
    std::vector<svc::AdjustConfig> starts;
};

// Keeps the pending calendar as the phone would: cancelling clears it.
struct RecordingNotifications final : svc::INotifications {
    explicit RecordingNotifications(Journal& j) : journal(j) {}
    struct Sent {
        svc::Notification n;
        std::string channel;
        int id;
    };
    void RegisterNotificationChannel(const svc::NotificationChannel& c) override {
        channels.push_back(c);
        journal.push_back("channel " + c.id);
    }
    void CancelAllNotifications() override {
        // The channels and nextId stay as they are, so an id handed out before the cancel is not
        // used again.
        pending.clear();
        journal.push_back("cancel all");
    }
    // Writes no journal line: tests read the reminders from pending, and the journal of a start
    // stays short enough to compare whole.
    int SendNotification(const svc::Notification& n, const std::string& channelId) override {
        pending.push_back({n, channelId, nextId});
        return nextId++;
    }
    Journal& journal;
    std::vector<svc::NotificationChannel> channels;
    std::vector<Sent> pending;
    int nextId = 1;
};

// Installs the three recorders for the lifetime of the object.
struct RecordedServices {
    // Has to stay the first member: members are built in declaration order, and each recorder
    // below binds a reference to it. The destructor body calls Reset while the journal and the
    // recorders still exist.
    Journal journal;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>(journal);
    std::shared_ptr<RecordingAdjust> adjust = std::make_shared<RecordingAdjust>(journal);
    std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>(journal);
    RecordedServices() {
        svc::Backends b;
        b.analytics = analytics;
        b.adjust = adjust;
        b.notifications = notifications;
        svc::Services::Install(b);
    }
    ~RecordedServices() { svc::Services::Reset(); }
    // A copy would share the first object's recorders and journal, and its destructor would reset
    // the services while the first is still in use.
    RecordedServices(const RecordedServices&) = delete;
    RecordedServices& operator=(const RecordedServices&) = delete;
};

}  // namespace pptest

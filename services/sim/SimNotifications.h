// Local notifications stand-in: channels and the pending calendar, kept in
// notifications.json in the data directory (rewritten through a temporary
// file after every change). The file is also the persisted store: a second
// run starts from what the first left. Calls are recorded in ads.jsonl.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/LocalNotifications.h"

namespace svc::sim {

class SimHub;

class SimNotifications final : public INotifications {
public:
    explicit SimNotifications(SimHub& hub);
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    void CancelAllNotifications() override;
    int SendNotification(const Notification& n, const std::string& channelId) override;

    const nlohmann::json& channels() const { return channels_; }  // [{id, name, description, importance}]
    const nlohmann::json& pending() const { return pending_; }    // [{id, channel, title, text, ..., fireTimeLocal, intentData}]

    // "2024-03-20T20:00:00.000+01:00": the local time with the zone's offset
    // at that time (a time skipped by a daylight-saving change moves forward).
    static std::string IsoLocal(const eng::LocalDateTime& t);

private:
    void Save();

    SimHub& hub_;
    nlohmann::json channels_ = nlohmann::json::array();
    nlohmann::json pending_ = nlohmann::json::array();
    int nextId_ = 1;
};

}  // namespace svc::sim

// What the game calls on the phone's local notifications.
#pragma once

#include <string>

#include "engine/core/DateTime.h"

namespace svc {

enum class Importance { None, Low, Default, High };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    eng::LocalDateTime fireTime;  // local wall-clock time
    std::string intentData;
};

class INotifications {
public:
    virtual ~INotifications() = default;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    virtual void CancelAllNotifications() = 0;
    // Returns the scheduled notification's id (-1: refused, e.g. an unknown channel).
    virtual int SendNotification(const Notification& n, const std::string& channelId) = 0;
};

}  // namespace svc

/*
 * Passes the game's reminder calls on to the platform's notification service, with registering and
 * sending tied together by one shared channel id.
 */
#include "game/flow/MyNotification.h"

#include "services/Services.h"

namespace pp {

void MyNotification::CreateChannel() {
    svc::Services::notifications().RegisterNotificationChannel(
        {channelId, channelName, channelDes, svc::Importance::Default});
}

// The title, text and time come from the caller, the icons and channel from the struct's
// constants. The service's own return value goes back unchanged.
int MyNotification::SendPush(const std::string& title, const std::string& text, const eng::LocalDateTime& fireTime,
                             const std::string& callBack) {
    svc::Notification n;
    n.title = title;
    n.text = text;
    n.smallIcon = smallIcon;
    n.largeIcon = largeIcon;
    n.fireTime = fireTime;
    n.intentData = callBack;
    return svc::Services::notifications().SendNotification(n, channelId);
}

void MyNotification::CancelAll() { svc::Services::notifications().CancelAllNotifications(); }

void MyNotification::CancelAllScheduleNotification() { CancelAll(); }

// The game is never opened from a reminder in this build: no intent to read.
std::string MyNotification::GetNotificationCallback() { return ""; }

}  // namespace pp

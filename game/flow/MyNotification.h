// The game's local-notification channel and calls.
#pragma once

#include <string>

#include "engine/core/DateTime.h"

namespace pp {

// Holds no state beyond constants, so callers use it without an instance.
struct MyNotification {
    // CreateChannel registers this id and SendPush posts under it. Both read the constant, so a
    // changed id stays consistent between them as long as neither spells it out.
    static inline const std::string channelId = "default_channel";
    static inline const std::string channelName = "Default Channel";
    static inline const std::string channelDes = "Generic notifications";
    static inline const std::string smallIcon = "smallicon";
    static inline const std::string largeIcon = "largeicon";

    static void CreateChannel();
    static int SendPush(const std::string& title, const std::string& text, const eng::LocalDateTime& fireTime,
                        const std::string& callBack);
    static void CancelAll();
    static void CancelAllScheduleNotification();
    static std::string GetNotificationCallback();
};

}  // namespace pp

// Schedules the reminder calendar at start: texts picked from three lists
// (morning, noon, evening) at fixed local times over the next two months.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DateTime.h"

namespace pp {

class NotificationControl : public eng::MonoBehaviour {
    ENG_CLASS(NotificationControl, eng::MonoBehaviour)
public:
    std::vector<std::string> txt8h, txt12h, txt20h;

    void PushNotification();
    void PusNoti(const std::string& text, const eng::LocalDateTime& fireTime, const std::string& id);

    void Start() override;
};

}  // namespace pp

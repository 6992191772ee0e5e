#include "game/flow/NotificationControl.h"

#include <array>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/flow/MyNotification.h"

namespace pp {

ENG_REFLECT(NotificationControl) {
    // The morning, noon and evening reminder texts.
    r.field("txt8h", &NotificationControl::txt8h).required();
    r.field("txt12h", &NotificationControl::txt12h).required();
    r.field("txt20h", &NotificationControl::txt20h).required();
    r.method("PushNotification", &NotificationControl::PushNotification);
}

// The calendar is laid out again at every start (the old one is cancelled),
// two seconds in.
void NotificationControl::Start() {
    MyNotification::CreateChannel();
    MyNotification::CancelAll();
    Invoke("PushNotification", 2);
}

void NotificationControl::PusNoti(const std::string& text, const eng::LocalDateTime& fireTime, const std::string& id) {
    MyNotification::SendPush(eng::Application::productName(), text, fireTime, id);
}

namespace {

enum class Slot { Morning, Noon, Evening };

struct Row {
    std::string id;
    Slot slot;
    double days;  // after today 08:00
};

// Noon reminders sit 0.167 days after 08:00, taken as a single-precision
// value (so 12:00:28.8); evening ones half a day after.
double NoonOffset(int day) { return static_cast<double>(static_cast<float>(day) + 0.167f); }

std::vector<Row> Calendar(int hour) {
    std::vector<Row> rows;
    if (hour <= 8) {
        rows.push_back({"d0", Slot::Noon, NoonOffset(0)});
        rows.push_back({"d0-1", Slot::Evening, 0.5});
    } else if (hour <= 14) {
        rows.push_back({"d0-2", Slot::Evening, 0.5});
    }
    rows.push_back({"d1", Slot::Morning, 1});
    rows.push_back({"d1-1", Slot::Noon, NoonOffset(1)});
    rows.push_back({"d1-2", Slot::Evening, 1.5});
    for (int d : {2, 3, 5}) rows.push_back({"d" + std::to_string(d), Slot::Morning, double(d)});
    for (int d : {7, 14, 21, 30, 40, 50, 60}) {
        const std::string id = "d" + std::to_string(d);
        rows.push_back({id, Slot::Morning, double(d)});
        rows.push_back({id + "-1", Slot::Noon, NoonOffset(d)});
        rows.push_back({id + "-2", Slot::Evening, d + 0.5});
    }
    return rows;
}

}  // namespace

// Only the hour of now is looked at: before 09:00 today's noon and evening
// reminders are still ahead, until 15:00 the evening one.
void NotificationControl::PushNotification() {
    const eng::LocalDateTime now = eng::LocalDateTime::Now();
    eng::LocalDateTime base = now.Date();
    base.hour = 8;
    for (const Row& row : Calendar(now.hour)) {
        const std::vector<std::string>& list = row.slot == Slot::Morning ? txt8h : row.slot == Slot::Noon ? txt12h : txt20h;
        const char* listName = row.slot == Slot::Morning ? "txt8h" : row.slot == Slot::Noon ? "txt12h" : "txt20h";
        if (list.empty()) {
            eng::Debug::LogError(std::string("Notification text list '") + listName + "' is empty; reminder '" + row.id +
                                 "' skipped");
            continue;
        }
        const std::string& text = list[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list.size())))];
        // Calendar arithmetic on the local wall clock: 20:00 stays 20:00 across a clock change.
        PusNoti(text, base.AddDays(row.days), row.id);
    }
}

}  // namespace pp

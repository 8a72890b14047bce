// The device's notifications as the emulation keeps them: the permission, the notification whose
// tap opened the app, and the local notifications scheduled.

#include "cloud/server_emulation.h"

int64_t Mock::launch_notification() {
    // Told once: a second look finds none.
    const int64_t opened = opened_notification;
    opened_notification = 0;
    return opened;
}

void Mock::request_notification_permission() {
    if (notify_status == "ask")
        notify_status = "granted";
    push_event.emit(Dict{{"event", "permission"}, {"status", notify_status}});
}

void Mock::schedule_local(int64_t id, int64_t seconds, std::string_view title, std::string_view body) {
    (void)body;
    scheduled[id] = {seconds, std::string(title)};
}

void Mock::cancel_local(int64_t id) {
    scheduled.erase(id);
}

#include "cloud/cloud_sync.h"

CloudSync::CloudSync(bool backend_available, bool gms_ok)
    : status_(backend_available ? "guest" : "unavailable"), backend_available_(backend_available),
      gms_ok_(gms_ok) {}

CloudSync::CloudSync(std::unique_ptr<cloud_backend::Backend> backend)
    : CloudSync(backend && backend->available()) {
    backend_ = std::move(backend);
}

void CloudSync::set_status(std::string status) {
    status_ = std::move(status);
    status_changed.emit();
}

bool CloudSync::can_link() const {
    if (!google_available())
        return false;
    return status_ == "guest" || (provider_ == "anonymous" && (status_ == "ready" || status_ == "checking"));
}

analytics_sessions::Sessions &CloudSync::attach_analytics(game_analytics::Analytics &channel,
                                                          const Clock &clock, FileSystem *files,
                                                          analytics_sessions::Sessions::StateReader state) {
    analytics_.reset();
    analytics_node_.reset();
    analytics_node_ = std::make_unique<game_analytics::GameAnalytics>(backend_.get(), clock, files);
    analytics_node_->attach(channel);
    analytics_ = std::make_unique<analytics_sessions::Sessions>(*analytics_node_, std::move(state));
    return *analytics_;
}

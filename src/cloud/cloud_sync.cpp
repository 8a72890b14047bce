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

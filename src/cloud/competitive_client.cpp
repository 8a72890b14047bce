#include "cloud/competitive_client.h"

namespace competitive_client {

bool enabled(const Dict *social, std::string_view key) {
    (void)social;
    (void)key;
    return false;
}

} // namespace competitive_client

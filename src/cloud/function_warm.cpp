/*
 * Sends warm-up calls through the social node's transport and notes each name's time before the
 * send, so a call uses up its interval whatever the reply.
 */
#include "cloud/function_warm.h"

#include "cloud/cloud_backend.h"

namespace function_warm {

bool Warmer::warm(const Social *social, std::string_view fn, const Dict &data) {
    if (!social || !social->signed_in || !social->transport)
        return false;
    const double now = clock_->monotonic_ms();
    auto it = last_ms_.find(fn);
    if (it != last_ms_.end() && now - it->second < WARM_EVERY_MS)
        return false;
    // A key string is built only for a name not seen before.
    if (it == last_ms_.end())
        it = last_ms_.emplace(std::string(fn), now).first;
    else
        it->second = now;
    social->transport->op("call", Dict{{"name", fn}, {"data", data}}, [](const Dict &) {});
    return true;
}

} // namespace function_warm

/*
 * Sends invite requests to one server function and turns each outcome into a small record for the
 * caller. Both requests share one helper for sending and one for checking the reply; when the
 * reply holds no usable record, its failure code is reported instead. The resulting codes can then
 * be turned into text for the player.
 */
#include "cloud/invite_client.h"

#include "base/digest.h"
#include "base/format.h"
#include "cloud/call_codes.h"
#include "cloud/cloud_backend.h"
#include "cloud/cloud_sync.h"

#include <array>
#include <utility>

namespace invite_client {

bool enabled(const CloudSync *sync) {
    return sync && sync->signed_in() && json::flag(sync->features(), "invite");
}

bool linked(const CloudSync *sync) {
    return sync && !sync->provider().empty() && sync->provider() != "anonymous";
}

std::string device_hash(std::string_view unique_id) {
    if (unique_id.empty())
        return "";
    std::string text(unique_id);
    // The salt follows the id directly; changing it or its place would change every fingerprint.
    text += DEVICE_SALT;
    return digest::sha256_hex(text);
}

std::string failure_code(const Dict &reply) {
    static constexpr call_codes::CodeRow CODES[] = {
        {"FAILED_PRECONDITION", "off"}, {"UNAUTHENTICATED", "offline"}, {"INVALID_ARGUMENT", "invalid"}};
    // A transport with no account signed in refuses the call itself: the player is offline to it.
    const std::string code = call_codes::failure_code(reply, CODES);
    return code == "signed_out" ? "offline" : code;
}

namespace {

// The reply's data when the call worked and answered a record.
const Dict *answered_record(const Dict &reply) {
    // The pointer reaches into the reply, so it must not be kept after the callback.
    if (!json::flag(reply, "ok"))
        return nullptr;
    const Value *data = reply.if_contains("data");
    return data && data->is_object() ? &data->get_object() : nullptr;
}

// Without a transport the answer runs before this returns, so callers must be ready for an
// immediate callback.
void call(cloud_backend::Backend *transport, Dict data, cloud_backend::OpCallback answer) {
    if (!transport)
        return answer(cloud_backend::failure("call_failed"));
    transport->op("call", Dict{{"name", FUNCTION}, {"data", std::move(data)}}, std::move(answer));
}

} // namespace

void fetch(cloud_backend::Backend *transport, Done done) {
    call(transport, Dict{{"op", "get"}}, [done = std::move(done)](const Dict &reply) {
        const Dict *record = answered_record(reply);
        if (!record)
            return done(Dict{{"ok", false}, {"error_code", failure_code(reply)}});
        Dict out = *record;
        // Set after the copy, so it overrides any "ok" in the server's record.
        out["ok"] = true;
        done(out);
    });
}

// Failures are reported under "result", not under "error_code" as in fetch, so one field carries
// every outcome.
void redeem(cloud_backend::Backend *transport, std::string_view code, std::string_view fingerprint,
            Done done) {
    Dict data{{"op", "redeem"}, {"code", std::string(code)}, {"device", std::string(fingerprint)}};
    call(transport, std::move(data), [done = std::move(done)](const Dict &reply) {
        const Dict *record = answered_record(reply);
        if (!record)
            return done(Dict{{"ok", false}, {"result", failure_code(reply)}});
        // A record without a result counts as "call_failed"; "too_late" gives ok false with that
        // same code.
        const std::string result = json::text(*record, "result", "call_failed");
        done(Dict{{"ok", result == "ok"}, {"result", result}});
    });
}

std::string_view reason_text(std::string_view code) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> TEXTS{{
        {"bad_code", "This code does not exist."},
        {"own_code", "This is your own code."},
        {"already", "You already used a code."},
        {"too_late", "Codes can be used in your first 7 days."},
        {"too_far", "Codes are for new players."},
        {"device_used", "A code was already used on this device."},
        {"untrusted", "This account cannot use codes."},
        {"not_linked", "Link a Google or Apple account first."},
        {"inviter_newer", "Use the code of a player who started before you."},
        {"off", "Invites are closed right now."},
        {"offline", "Connect to the internet first."},
    }};
    for (const auto &[key, text] : TEXTS)
        if (key == code)
            return text;
    // Codes without a row, such as "invalid" and "call_failed", end here.
    return UNKNOWN_REASON;
}

// The code goes in before the link, so a translated template must keep that order.
std::string share_text(std::string_view code, std::string_view link, std::string_view tmpl) {
    return fill(tmpl, {code, link});
}

} // namespace invite_client

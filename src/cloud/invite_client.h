#pragma once
// Friend invites: whether the account may use them, its own invite record, redeeming a friend's code
// with this device's fingerprint, the player's texts for the server's answers, and the share text.
// No state of its own; both calls go through the account's transport and change nothing locally.

#include "base/json.h"

#include <functional>
#include <string>
#include <string_view>

class CloudSync;
namespace cloud_backend {
class Backend;
}

namespace invite_client {

// Mixed into the device fingerprint so the digest means nothing outside this game. A salt, not a
// secret: the same everywhere the fingerprint is made.
inline constexpr std::string_view DEVICE_SALT = "dravik-invite";
static_assert(DEVICE_SALT.size() == 13);

inline constexpr const char *FUNCTION = "invite";
// The invite record's fallbacks when the server leaves them out.
inline constexpr int64_t CAP_FALLBACK = 10;
inline constexpr int64_t STAGE_FALLBACK = 30;

inline constexpr const char *SHARE_TEXT =
    "Play Morvane Tolvar with me! Enter my code %s in Settings > Invite in your first 7 days: %s";
inline constexpr const char *UNKNOWN_REASON = "Could not connect. Try again.";

// A live node, signed in, whose server features turn invites on.
bool enabled(const CloudSync *sync);
// A live node signed in with a real provider (not a guest account).
bool linked(const CloudSync *sync);

// 64 lower-case hex digits of SHA-256 over the device's unique id and the salt; "" when the device
// gives no id (the server refuses that fingerprint).
std::string device_hash(std::string_view unique_id);

// The failure code of a failed call: "off", "offline" (also for a transport signed out), "invalid",
// else the reply's own code or "call_failed".
std::string failure_code(const Dict &reply);

using Done = std::function<void(const Dict &)>;
// The invite record with `ok` true, or {ok: false, error_code}. No transport answers "call_failed".
void fetch(cloud_backend::Backend *transport, Done done);
// {ok, result}: `ok` only for the result "ok"; `result` is the server's result or a failure code.
void redeem(cloud_backend::Backend *transport, std::string_view code, std::string_view fingerprint,
            Done done);

// The untranslated text for a reason code; the screen's translation shows it in the player's language.
std::string_view reason_text(std::string_view code);
// The share text filled with the code and the store link; `tmpl` is the (translated) template.
std::string share_text(std::string_view code, std::string_view link, std::string_view tmpl = SHARE_TEXT);

} // namespace invite_client

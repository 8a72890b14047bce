#pragma once
// The emulated server's callable functions: the op "call" of `Mock` lands here by function name once
// the request gate has let it through. The router only maps a name to its handler (`HANDLERS`); a
// feature with functions of its own adds one line there and keeps the handler in its own file, as
// the arena and world boss functions do in `server_competitive`. An unknown name is "NOT_FOUND".
//
// Answered here: "session" (the server time, the offline-reward cap, and from the configuration the
// world, the feature switches, the monthly event's window and the app codes; and the sign-in gift), "invite"
// (friend codes), "translateChat" (chat translation with a daily quota and a per-channel cache) and
// "deleteMyAccount", which removes the account's data in one transaction or nothing at all. A function that
// touches several documents runs in one `ServerStore::transaction`, so a refusal or a failed store changes
// nothing.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Mock;
class ServerStore;

namespace server_functions {

// Store keys that switch or count the functions' behaviour.
inline constexpr std::string_view FUNCTIONS_DOWN = "functions_down";
inline constexpr std::string_view INVITE_CREATED = "invite_created";
inline constexpr std::string_view DELETED_UID = "deleted_uid";
inline constexpr std::string_view TRANSLATE_DEFER = "translate_defer";
inline constexpr std::string_view TRANSLATE_DAILY_LIMIT = "translate_daily_limit";
inline constexpr std::string_view TRANSLATE_FAIL = "translate_fail";
inline constexpr std::string_view TRANSLATE_DETECTED = "translate_detected";
inline constexpr std::string_view TRANSLATE_API_CALLS = "translate_api_calls";

// The server's configuration document; its switches are read in `emulated_config`.
inline constexpr std::string_view APP_CONFIG = "config/app";

// The session handshake.
inline constexpr int64_t SKEW_FLAG_S = 600;
inline constexpr int64_t SIGNIN_GIFT_DIAMONDS = 1000;

// Friend invites.
inline constexpr int64_t INVITE_CAP = 10;
inline constexpr int64_t INVITE_STAGE = 30;
inline constexpr int64_t INVITER_DIAMONDS = 5000;
inline constexpr int64_t INVITEE_DIAMONDS = 3000;
inline constexpr int64_t REDEEM_WINDOW_S = 7 * 86400;

// Chat translation.
inline constexpr int64_t TRANSLATE_DAILY_DEFAULT = 50;
inline constexpr size_t MESSAGE_ID_MAX = 64;

// Account deletion: the one word that confirms it, and how long a closed guild's name stays held.
inline constexpr std::string_view DELETE_CONFIRM = "DELETE";
inline constexpr int64_t GUILD_NAME_HOLD_S = 7 * 86400;

// The op reply of calling `name` with `data` as the device's signed-in account. The gate (signed
// out, offline, functions down) has already run.
Dict call(Mock &device, std::string_view name, const Dict &data);

// The invite code of an account: "M" and six characters of its digest, never "0" nor "1".
std::string invite_code(std::string_view uid);
// A typed code as stored: upper case, without blanks and "-".
std::string normalise_code(std::string_view typed);

// What the handlers share.
// A function's success, {ok: true, data}, and its refusal with a status.
Dict answered(Dict data);
Dict refused(std::string_view status);
// Whether the feature switch `key` of the server's configuration is exactly true.
bool feature_on(ServerStore &store, std::string_view key);
// Whole Unix seconds of the server clock.
int64_t server_seconds(Mock &device);
// A store key read as a whole number, `def` when absent or no finite number.
int64_t key_whole(ServerStore &store, std::string_view key, int64_t def);

} // namespace server_functions

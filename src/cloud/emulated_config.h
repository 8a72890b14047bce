#pragma once
// The emulated server's configuration: the `config/app` document its session hands out (the feature
// switches, the monthly event's window, the app codes and the world). A desktop store gets it from the
// packaged `data/cloud/server_config_v1.json` at first use, and again whenever the packaged file
// carries a higher `revision`; a document edited in the store stands until then. A switch is on only
// when it is exactly true: a missing or broken file writes nothing, and every feature stays off.

#include "base/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ServerStore;

namespace emulated_config {

inline constexpr const char *PATH = "data/cloud/server_config_v1.json";

// Every switch the configuration holds. "guild_beast" counts only together with "guild".
inline constexpr std::string_view SWITCHES[] = {"chat",       "mail",   "guild", "guild_beast", "arena",
                                                "world_boss", "league", "event", "ash_hour",    "invite"};
// The monthly event's window: `id`, and the days at the end of each month left to its shop.
inline constexpr std::string_view EVENT_WINDOW = "event_window";
inline constexpr int64_t SHOP_DAYS_MAX = 27;
inline constexpr size_t EVENT_ID_MAX = 40;
inline constexpr int64_t CODE_MAX = 2147483647;

// The keys of a configuration document whose values cannot be read, each with why ("arena: not
// true or false"); a missing key is no fault, it only stays off.
std::vector<std::string> faults(const Dict &app);

// What a full session hands out from the document at server time `t` (whole Unix seconds):
// `features` (every switch, on only when exactly true and, for the monthly event, with a window
// that reads), `event` (the current month's window, or {}), `min_code`, `latest_code` and `world`.
Dict session_fields(const Dict &app, int64_t t);

// The window of the month (UTC) holding `t`: tasks from its first day to `shop_days` before its end,
// the shop to its end; the id names the month ("pale_moon_2027_01").
Dict month_window(std::string_view id, int64_t shop_days, int64_t t);

// Writes the packaged text (nullopt: no file) into `store` when the store has no configuration or
// an older revision. A missing or unreadable file is one log line and writes nothing. False when
// the store failed.
bool install(ServerStore &store, const std::optional<std::string> &packaged);

} // namespace emulated_config

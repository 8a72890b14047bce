#pragma once
// The emulated server's weekly arena and world boss functions, reached through the "call" router of
// `server_functions`. The arena's own numbers (ratings, bands, bots, the fight, points, fights a day,
// the shop) come from `arena_client`, so the server and the phone agree on every result; the day and
// week keys and the world boss attempt rules from `social_rules`.
//
// What a player sends is checked before it is stored or summed: fighter snapshots must pass the
// arena's fighter bounds, world boss damage must be a finite number no larger than
// `MAX_REPORTED_DAMAGE`, and attempt ids must be path-safe. Each function runs in one store
// transaction, so a refusal changes nothing. Not verified here, as a real server would: that an
// advert was watched (`ad`), and that a snapshot matches the hero that sent it.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class Mock;

namespace server_competitive {

// Store keys.
inline constexpr std::string_view ARENA_OFFER_S = "arena_offer_s";
inline constexpr std::string_view ARENA_SEED = "arena_seed";
inline constexpr std::string_view WORLD_BOSS_HP = "world_boss_hp";

// How long an offer of opponents may be fought, and the step between the seeds of its bots.
inline constexpr int64_t OFFER_DEFAULT_S = 1800;
inline constexpr int64_t BOT_SEED_STEP = 7919;
// A world boss finish sent this long after the weekly close still counts for the closed week.
inline constexpr int64_t FINISH_GRACE_S = 900;
inline constexpr double WORLD_BOSS_DEFAULT_HP = 1000000.0;
// More damage than any hero could do in one attempt: such a report is refused, not counted.
inline constexpr double MAX_REPORTED_DAMAGE = 1e15;
// Attempt ids: 8 to 64 of A-Z, a-z, 0-9, '_' and '-'.
inline constexpr size_t ATTEMPT_ID_MIN = 8;
inline constexpr size_t ATTEMPT_ID_MAX = 64;
bool attempt_id_ok(std::string_view id);

// The functions, as the router calls them: the device's signed-in account and the call's data.
Dict arena_publish(Mock &device, const Dict &data);
Dict arena_opponents(Mock &device, const Dict &data);
Dict arena_fight(Mock &device, const Dict &data);
Dict arena_shop_buy(Mock &device, const Dict &data);
Dict world_boss_hit(Mock &device, const Dict &data);

} // namespace server_competitive

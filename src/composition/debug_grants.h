#pragma once
// The tester's grants that reach into several features or edit the game's own keys: direct edits of
// the saved state for developers, one function per action of the tester panel
// (src/debug/debug_test_panel.h), which is their only way in besides tests and the screenshot tour. A
// grant that edits one feature lives in that feature's files and record; every grant keeps the rules
// of src/game/debug_grant.h.

#include "base/files.h"
#include "game/debug_grant.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class GameState;

namespace debug_grants {

// The wallets "Materials" always fills, besides every wallet the save already holds.
inline constexpr std::array<std::string_view, 11> WALLETS{
    "diamond",   "hollow_jade", "light_shards", "skill_ticket", "class_ticket", "grove_ticket",
    "ember_key", "cinderstone", "tidestone",    "galestone",    "barrowstone",
};
inline constexpr int64_t WALLET_GRANT = 100'000;
inline constexpr int64_t BEAST_WALLET_GRANT = 1'000;
inline constexpr int64_t ASH_IRON_GRANT = 1'000'000;
inline constexpr int64_t CHAOS_GRANT = 100'000;
inline constexpr int64_t OIL_GRANT = 10'000'000;
inline constexpr double GOLD_GRANT = 1e15;
inline constexpr int64_t DIAMOND_GRANT = 1'000'000;
inline constexpr int64_t GROVE_TICKETS = 50;
// "All stages" records at most this many first clears: with stages made on demand the last stage
// can be very large, and a save should never carry a list as long as the stage count.
inline constexpr int64_t CLEARS_GRANTED_MOST = 5'000;
// The late unlocks: seal mantle awakening steps and the soul weapon recipes owned.
inline constexpr int64_t AWAKENING_GRANTED = 18;
inline constexpr int64_t SOUL_RECIPE_INDEX_MOST = 12;
// "QA 1.0.30": the sigils, the companion option step and lines, and the blades it grants.
inline constexpr int64_t QA_SIGILS = 100'000;
inline constexpr int64_t QA_STEP = 3;
inline constexpr int64_t QA_BLADES = 1'000;
inline constexpr const char *QA_BLADE = "weapon_common_g1";
// The growth page's amount request it sets on the host.
inline constexpr int64_t QA_GROWTH_REQUEST = 100;
// "Review: day over" moves the first sighting this many hours back.
inline constexpr int64_t REVIEW_HOURS_BACK = 25;

Done set_level(GameState &game, int64_t level);
Done add_level(GameState &game, int64_t levels);
Done unlock_stages(GameState &game);
Done add_gold(GameState &game, double amount);
Done add_wallet(GameState &game, std::string_view id, int64_t amount);
Done grant_materials(GameState &game);
Done refill_entries(GameState &game);
Done grant_late_unlocks(GameState &game, bool full);
Done grant_all_skills(GameState &game);
// Moves the review prompt's first sighting a day and an hour back, in `files` (the data folder).
Done review_day_over(FileSystem &files, int64_t now_unix);
// Clears the pending offline earnings, then counts the time away up to `back_unix` as a return then
// would; its save is the offline step's own.
Done offline_away(GameState &game, int64_t back_unix);
Done qa_1030(GameState &game);

// Every grant a record names, the game's own and the features', in the order of their keys; the panel
// places its own actions among them by the same keys.
std::span<const Placed<DebugGrant>> shipped_grants();

} // namespace debug_grants

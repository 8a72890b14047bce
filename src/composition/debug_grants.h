#pragma once
// The tester's grants: direct edits of the saved state for developers, one function per action of
// the tester panel (src/debug/debug_test_panel.h), which is their only way in besides tests and the
// screenshot tour. They live at the composition root because they reach into many features.
//
// Every grant is refused outside a development build and runs as a path transaction: each credit is
// clamped to its cap before it is stored and every counter a save check bounds stops at that bound,
// so no grant can make the next save unwritable or rejected when it is loaded again. A grant whose
// feature has no content edits nothing and answers ok.

#include "base/files.h"

#include <array>
#include <cstdint>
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
// The familiars granted at this level, and how many of each.
inline constexpr int64_t WRAITHKIN_LEVEL = 5;
inline constexpr int64_t WRAITHKIN_COPIES = 2;
inline constexpr int64_t FAMILIAR_COUNT_MOST = 9'000'000'000'000'000;
// "Orb pieces": how many, rolled at the orb's level but never below the least.
inline constexpr int ORB_PIECES = 5;
inline constexpr int64_t ORB_LEVEL_LEAST = 12;
// "QA 1.0.30": the sigils, the companion option step and lines, and the blades it grants.
inline constexpr int64_t QA_SIGILS = 100'000;
inline constexpr int64_t QA_STEP = 3;
inline constexpr int64_t QA_BLADES = 1'000;
inline constexpr const char *QA_BLADE = "weapon_common_g1";
// The growth page's amount request it sets on the host.
inline constexpr int64_t QA_GROWTH_REQUEST = 100;
// "Review: day over" moves the first sighting this many hours back.
inline constexpr int64_t REVIEW_HOURS_BACK = 25;

// What a grant answers: `ok` false when it was refused or its save failed (then nothing changed),
// and the text a toast shows (empty for most grants).
struct Done {
    bool ok = true;
    std::string message;
};
inline constexpr const char *NOT_SAVED = "Could not be saved. Nothing changed.";
inline constexpr const char *REFUSED = "Only in a development build.";

Done set_level(GameState &game, int64_t level);
Done add_level(GameState &game, int64_t levels);
Done unlock_stages(GameState &game);
Done add_gold(GameState &game, double amount);
Done add_wallet(GameState &game, std::string_view id, int64_t amount);
Done grant_materials(GameState &game);
Done refill_entries(GameState &game);
Done max_promotion(GameState &game);
Done reset_promotion(GameState &game);
Done grant_all_gear(GameState &game);
Done grant_late_unlocks(GameState &game, bool full);
Done grant_all_skills(GameState &game);
Done next_errand(GameState &game);
Done grant_wraithkin(GameState &game);
Done zero_worn_blade(GameState &game);
// The familiar sanctuary's harvest clock, and with `age` two and a half more periods passed.
Done crypt_clock(GameState &game, bool age);
// Moves the review prompt's first sighting a day and an hour back, in `files` (the data folder).
Done review_day_over(FileSystem &files, int64_t now_unix);
// A Bell rune in the worn blade's sockets, the runes record made first when missing.
Done rune_on_worn_blade(GameState &game);
Done rune_on_other_blade(GameState &game);
// Clears the pending offline earnings, then counts the time away up to `back_unix` as a return then
// would; its save is the offline step's own.
Done offline_away(GameState &game, int64_t back_unix);
Done mantle_zero(GameState &game);
Done orb_pieces(GameState &game);
Done qa_1030(GameState &game);

} // namespace debug_grants

#pragma once
// The automatic boss challenge: once the hero has cleared a field cycle of the stage, the battle page
// begins the boss challenge by itself unless the player switched it off. After a loss it waits until
// the hero is stronger or some time has passed; after a lost automatic attempt it switches itself off
// and back on once the hero is clearly stronger. The switch and the resume threshold live in the saved
// settings; the last loss is the battle page's, kept in memory and never saved.

#include "base/json.h"

#include <optional>
#include <string_view>

class GameState;

namespace auto_boss {

inline constexpr double WAIT_S = 90.0;
inline constexpr double STRONGER = 1.1;
inline constexpr std::string_view RESUME_KEY = "auto_boss_resume";
inline constexpr std::string_view SWITCH_KEY = "auto_boss";

// A lost challenge: the hero's power then and the monotonic second it happened.
struct Loss {
    double power = 0.0;
    double at = 0.0;
};

// The switch, on when absent.
bool enabled(const Dict &state);
void set_enabled(Dict &state, bool on);
// attack × maximum health of the hero's last stats.
double power(const GameState &game);
// Whether the next automatic attempt may start: no loss, a clearly stronger hero, or a long wait.
bool retry_allowed(const std::optional<Loss> &lost, double current_power, double now);
// A boss challenge can start and the saved field cycle of this stage counts a completed cycle.
bool field_cleared(const GameState &game);
// Switches off after a lost automatic attempt, keeping the power that switches it back on; a power
// that is 0 or not finite keeps none, so only the player switches it on again.
void pause_after_loss(Dict &state, double lost_power);
void clear_resume(Dict &state);
// Switches back on once the hero reaches the stored threshold; true when it did.
bool try_resume(GameState &game);

// The player's switch on the battle page: flips it, drops any resume threshold and saves at once.
// Answers {ok, message, on}; a failed save answers ok false with the save's message and is logged, and
// the switch stays as flipped in memory for the next save.
Dict toggle(GameState &game);
// A lost boss challenge, kept for the next save: a switch the player never set is pinned on, and a
// lost automatic attempt switches it off until the hero is clearly stronger than `lost_power`.
void after_loss(GameState &game, double lost_power, bool automatic);

} // namespace auto_boss

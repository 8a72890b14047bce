#pragma once
// The arena duel: the playback of a fight the server has already settled, on the main battlefield.
// `start` takes the combat record over in the fight mode "arena", the game's step hands every step
// to `tick` while that mode runs, and `finish` gives the record back to the field at wave 0 and
// emits "arena_result". It decides nothing, never saves and never pays: health follows the log, and
// points and coins are the server's. The duel HUD reads the clock, names and count word here; the
// return from the background takes the held result through `result_of`.
//
// The log arrives from the server untrusted: at most `arena_client::MAX_EVENTS` events are kept, an
// event with a number that is not finite, a side other than "a" or "d" or a time outside the
// simulated seconds is dropped, and every health is held within 0 and its side's full health.

#include "base/json.h"
#include "combat/arena_duel_run.h"

#include <string>
#include <string_view>

class CombatState;
struct Enemy;
class GameState;

namespace arena_duel {

inline constexpr std::string_view RIVAL_UID = "arena_rival";
// Distances in world units, times in seconds.
inline constexpr double GAP = 92.0;
inline constexpr double WALK_IN = 0.9;
inline constexpr double COUNT_STEP = 0.7;
inline constexpr double FIGHT_BEAT = 0.5;
inline constexpr double ENTER_DIST = 150.0;
inline constexpr double LEAD_IN = WALK_IN + 3.0 * COUNT_STEP + FIGHT_BEAT;
inline constexpr double END_BEAT = 1.6;
inline constexpr double SKIP_BEAT = 0.35;
inline constexpr double SWING = 0.45;
inline constexpr double CONTACT = 0.6;
// A slow frame slows the playback rather than passing over hits.
inline constexpr double MAX_STEP = 0.05;
// The closing word of the count, before translation.
inline constexpr std::string_view FIGHT_WORD = "FIGHT";

// Starting and the state of a duel.
bool active(const CombatState &combat);
bool active(const GameState &game);
// "" when a duel may start: only from a running field fight.
std::string blocked_reason(const GameState &game);
// Plays the server's fight reply (`log`, `me`, `them` and the rest); the game's result record.
Dict start(GameState &game, const Dict &reply);
// The rival's enemy record; null when no duel runs.
const Enemy *rival(const GameState &game);

// The steps. `tick` runs in place of the field's step while the mode is "arena".
void tick(GameState &game, double dt);
// Shows the rest of the fight at once; the duel ends within `SKIP_BEAT`.
void skip(GameState &game);
// Ends the duel once and gives the record back to the field.
void finish(GameState &game);

// The running duel's result: the server's answer without its log, with `winner`, `won`, `names` and
// `skipped`; empty when none runs.
Dict result_of(const GameState &game);

// The count for the HUD: "3", "2", "1", `FIGHT_WORD` + "!" (the HUD translates the word), or "".
std::string intro_text(const GameState &game);
// How far the current count word has run, 0 to 1.
double intro_phase(const GameState &game);

// The checked events of a fight log, health held within the two sides' full health.
std::vector<ArenaEvent> read_events(const Dict &log, double full_a, double full_d);

} // namespace arena_duel

#pragma once
// Runes: socketed into collection blades, dropped by kills and clears from the runes' own stream.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "economy/stage_finish_steps.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string>
#include <string_view>

class ContentDB;
class GameState;

namespace runes {
// The promotion rank index from which runes are open: the runes' content's
// `unlock.promotion_rank_index`, which is not authored yet, so always the default.
inline constexpr int64_t OPENING_RANK = 2;
int64_t opening_rank(const ContentDB *db);
// Layered multipliers of the socketed runes; stores `rune_layers` and `rune_effects`.
void apply(const GameState &game, HeroStats &stats);
// The rune and Grave Salt drop of a stage clear, {runes, salt} or empty.
Dict on_stage_clear(GameState &game, int64_t stage, bool first, std::string_view terminal_kind,
                    std::string_view boss_id);
// The rune drop of one field kill, {runes, salt} or empty; drawn from the runes' own stream.
Dict on_kill(GameState &game, int64_t stage);
// The rune drop of a settled dungeon run, {runes, salt} or empty; empty until the rune rules arrive.
Dict dungeon_drop(GameState &game, std::string_view dungeon_id, bool success);
// The rune and Grave Salt drop of a collected mine reward, {runes, salt} or empty; drawn from the
// runes' own stream and added to the rune record.
Dict on_mine(GameState &game);
// "+… rune, +%d Grave Salt" for a drop; "" for an empty one.
std::string drop_text(const Dict &drop);
// Moves the runes socketed in the collection blade `from_id` to the newly equipped `to_id`.
void follow_blade(GameState &game, std::string_view from_id, std::string_view to_id);

// The rune screens' operations; until the rune rules arrive each answers that the feature is not
// available and changes nothing.
Dict socket(GameState &game, std::string_view weapon_id, int64_t index, std::string_view rune_id);
Dict carve_word(GameState &game, std::string_view word_id);
Dict temper(GameState &game, std::string_view rune_id);
Dict combine(GameState &game, std::string_view rune_id);
Dict summon(GameState &game, int64_t count, std::string_view funding);
Dict shatter(GameState &game, std::string_view rune_id, int64_t count);
Dict transmute(GameState &game, std::string_view rune_id, std::string_view target_id);
Dict reforge(GameState &game);
Dict resonate(GameState &game, std::string_view word_id);

inline constexpr std::string_view KEY = "runes";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"runes", StatPoint::Final, nullptr, apply_to_hero, 290};

// What the fight asks of it (src/combat/fight_payouts.h): a counted kill's rune drop, told to the
// player.
void pay_kill(GameState &game, int64_t stage);
inline constexpr KillPayout KILL_PAYOUT{pay_kill, "rd_runes"};

// Its step of a stage victory, for the stage finish's list.
void stage_clear_step(GameState &game, const StageClear &clear, StageClearReport &report);
inline constexpr StageClearStep STAGE_CLEAR{stage_clear_step};
} // namespace runes

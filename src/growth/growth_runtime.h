#pragma once
// The growth runtime: player-facing quotes and purchases of hero levels (paid with experience) and of
// the gold-trained stats, against the live game: the wallet, the unlock gates and the limits that
// depend on the whole build (critical chance stops at 100 %, the Deathblow cap follows the lore
// trials). What a rank would give is learned on a preview probe; the training page asks through a
// memo. A screen shows a quote and buys it back; the purchase carries out a shown quote only while it
// is still true, and otherwise quotes again.
//
// The probe and the memo belong to the game state they quote for (`GameState::growth_quotes`), so a
// sandboxed game never reads the main game's quotes. Main thread only.

#include "base/json.h"
#include "base/runtime_slot.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

class ContentDB;
class GameState;

namespace growth_runtime {

// The formula generation: a quote made under another is never honoured.
inline constexpr std::string_view REVISION = "growth_rea700_formula_v2";
inline constexpr std::array<std::string_view, 8> STATS = {
    "level",       "attack",          "health",       "recovery",
    "crit_chance", "crit_multiplier", "death_strike", "death_strike_chance"};
// Quotes that need no preview of the build.
inline constexpr std::array<std::string_view, 3> PLAIN = {"attack", "health", "recovery"};
// Quotes never trimmed to the fewest levels that reach the same effect.
inline constexpr std::array<std::string_view, 4> UNCLAMPED = {"level", "attack", "health", "recovery"};
// Hero stats that the rest-of-build part of a memo key leaves out.
inline constexpr std::array<std::string_view, 9> VOLATILE_STATS = {"attack",
                                                                   "health",
                                                                   "inscription_hp_regen",
                                                                   "attack_speed",
                                                                   "move_speed_bonus",
                                                                   "catalogue_skill_attack_percent",
                                                                   "catalogue_skill_speed_percent",
                                                                   "ad_gold",
                                                                   "ad_xp"};
// The memo is emptied whole before it would hold more.
inline constexpr size_t MEMO_LIMIT = 96;

// What one refresh of the training page shares between its quotes: the probe, the build
// fingerprint and the rest-of-build text, each taken once.
struct QuoteContext {
    GameState *probe = nullptr;
    std::optional<std::string> build;
    std::optional<std::string> rest;
};

// Quote
Dict quote(const GameState &game, std::string_view stat, int64_t request, QuoteContext *context = nullptr);
// The part of a stat that training alone gives.
double own_value(std::string_view stat, int64_t rank);

// The memo: the key of a quote ("" for a name outside STATS), whether it is held, and a quote from
// it when possible.
std::string quote_key(const GameState &game, std::string_view stat, int64_t request,
                      QuoteContext *context = nullptr);
bool has_cached(const GameState &game, std::string_view key);
Dict cached_quote(const GameState &game, std::string_view stat, int64_t request,
                  QuoteContext *context = nullptr, std::string_view known_key = "");
size_t memo_size(const GameState &game);

// Buys the quote the player saw, as one path transaction; a result record with the quote carried out.
Dict buy(GameState &game, const Dict &shown);

} // namespace growth_runtime

// Kept by the game state it serves. The probe is rebuilt only for another content database or
// another game-state class.
struct GrowthQuotes {
    static constexpr RuntimeSlot RUNTIME_SLOT{15, "growth quotes"};
    std::unique_ptr<GameState> probe;
    const ContentDB *probe_data = nullptr;
    std::optional<std::type_index> probe_kind;
    std::map<std::string, Dict, std::less<>> memo;
    GrowthQuotes();
    ~GrowthQuotes();
};

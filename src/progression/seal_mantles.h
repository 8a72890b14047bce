#pragma once
// Seal mantles: collected mantles and the one worn. The game state makes one runtime with no
// arguments and keeps it for its life; the feature's rules grow it.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "economy/best_gear.h"
#include "economy/build_fingerprint.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

class SealMantles {
public:
    // attack and health × (1 + owned plus equipped percent / 100); stores `seal_mantle_bonus`.
    void apply_to_stats(HeroStats &stats, const Dict &state) const;
    // The mantle view for the content up to stage `published`: {ok, enabled, revision, rows}. Not `ok`
    // until the mantle rules arrive.
    Dict snapshot(const Dict &state, int64_t published) const;
    // Puts mantle `id` on ("" removes it) when `revision` is the mantle record's; a result record.
    Dict equip(GameState &game, std::string_view id, int64_t revision) const;
    // Counts a completed field cycle toward the daily weave; the weave arrives with the mantle rules.
    void record_field_cycle(GameState & /*game*/) const {}
    // Awakening steps taken: the saved `awakening`, 0 when missing or not a whole number of 0 or more.
    static int64_t awakening(const Dict &state);
    // The one mantle of `grade`, "" when none. Grades arrive with the mantle records, so none has one
    // yet.
    static std::string mantle_of_grade(const Dict &state, int64_t grade);
    // What the mantle `id` of the sub-state `s` holds back: {ok, locked, reserved, worn, protected,
    // spare}. Until the protection rules arrive, one copy keeps the mantle owned and the rest are spare.
    static Dict copy_protection(const Dict &s, std::string_view id);
    // A mantle's level cap: its own `base` and what the firmament adds; `highest_cap` is the most a
    // cap of `base` can ever become.
    static int64_t level_cap(const ContentDB *db, const Dict &state, int64_t now, int64_t base);
    static int64_t highest_cap(const ContentDB *db, int64_t base);
    // The worn and owned mantles' power; empty when none.
    Dict fingerprint(const Dict &state) const;
    // True without `seal_mantles`; false when the content failed and the key is present; otherwise
    // its rules (for now: it must be a record).
    bool valid(const Dict &state, SaveCheck &check) const;
    // Problems with the module's content, reported at start-up beside the content database's errors.
    // Empty until the feature's content is configured and fails.
    const std::vector<std::string> &content_errors() const { return content_errors_; }
    // Takes the feature's content document (null when it could not be read); a document that is not
    // a record is a content error.
    void configure(const Value *document, std::string_view name);

private:
    std::vector<std::string> content_errors_;
};

namespace seal_mantles {
// Its saved sub-state, judged by the game state's runtime.
bool valid_saved(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"seal_mantles", valid_saved};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"seal_mantles", StatPoint::Equipment, nullptr, apply_to_hero, 70};

// Its piece of the build fingerprint; none while no mantle counts.
Value fingerprint_piece(const GameState &game);
inline constexpr FingerprintPiece FINGERPRINT{"seal_mantles", fingerprint_piece};

// Its kind of the best gear prompt: an owned mantle stronger than the worn one.
void suggest_best_gear(GameState &game, const best_gear::Look &look, List &out);
Dict equip_best_gear(GameState &game, const Dict &suggestion);
inline constexpr best_gear::GearKind BEST_GEAR{"mantle", suggest_best_gear, equip_best_gear};

// The mantles named in the saved `discovered` list; 0 without the record.
int64_t discovered(const Dict &state);
// Copies of a mantle from a reward and its portrait. The mantle records arrive with the mantle
// rules: until then no id names a mantle, so nothing is granted (false) and no portrait is known.
bool grant(GameState &game, std::string_view id, int64_t amount);
std::string portrait(const GameState &game, std::string_view id);

// What the fight asks of it (src/combat/fight_payouts.h): a cleared field cycle, through the game
// state's runtime.
void record_cycle(GameState &game);
inline constexpr GameStep CYCLE_CLEARED{record_cycle};
} // namespace seal_mantles

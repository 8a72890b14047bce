#pragma once
// The spirits' growth rules: the development record of each owned spirit, graded copies and the
// read-time steps that bring older spirit records to the current model, the free claim after a first
// boss victory and the preview and application of one development step. The bound lanterns runtime
// (the collection) passes itself first; the rules keep no state of their own. Development recipes are
// off while the content leaves `growth_enabled` unset: the preview then names nothing to apply.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class BoundLanterns;
class GameState;

namespace spirit_growth_rules {

inline constexpr const char *COPY_FORMAT = "%s~copy%d_%d";

// The content's growth block is well formed; read only when the content enables growth.
bool valid_configuration(const Dict &document);

// Read-time steps on a working copy, in this order: the development record when missing, then spare
// instances nothing keeps folded back into copies, then the older copy models brought forward.
void decorate(const BoundLanterns &lanterns, const Dict &state, Dict &saved);
void fold_spares(const BoundLanterns &lanterns, const Dict &state, Dict &saved);
void migrate_copy_ratio(const BoundLanterns &lanterns, Dict &saved);
void migrate_to_copies(const BoundLanterns &lanterns, Dict &saved);

// The growth keys of a working copy are sound.
bool valid(const BoundLanterns &lanterns, const Dict &saved);
// A battle slot is open: bought or once opened, or free (price 0) at the reached stage.
bool unlocked(const BoundLanterns &lanterns, const Dict &state, const Dict &saved, int64_t slot);

// A finite whole number (an integer or a real without fraction) within both bounds.
bool integer(const Value *value, double low, double high);

// Graded copies. One copy of grade g is worth 4^(g − 1) Common copies (g clamped to 1..5).
inline constexpr int64_t COPY_RATIO = 4;
inline constexpr int64_t GRADES = 5;
int64_t copy_value(int64_t grade);
// The copy grade an instance was made from, 0 for one that was not.
int64_t copy_grade_of(const Dict &record);
// A spirit's five counts (missing ones read 0), one count (1 to 5; 0 outside), adding some (nothing
// for a count of 0 or less; the grade clamped) and taking some (only when that many are held; a count
// of 0 succeeds, a negative one fails).
std::array<int64_t, 5> copies_of(const Dict &saved, std::string_view id);
int64_t copy_count(const Dict &saved, std::string_view id, int64_t grade);
void add_copies(Dict &saved, std::string_view id, int64_t grade, int64_t count);
bool take_copies(Dict &saved, std::string_view id, int64_t grade, int64_t count);

// The inventory: 60 slots and 5 more per expansion, up to 160. Every owned spirit but the retired
// founding one takes a slot, and so does every copy; free slots go negative when more is held.
inline constexpr int64_t INVENTORY_BASE = 60;
inline constexpr int64_t INVENTORY_STEP = 5;
inline constexpr int64_t INVENTORY_MAX = 160;
inline constexpr std::string_view RETIRED_ID = "lantern_lumen_01";
int64_t capacity(const Dict &saved);
int64_t used_slots(const Dict &saved);
int64_t free_slots(const Dict &saved);
// The next expansion's price in "diamond" or "hollow_jade"; 0 for any other currency.
int64_t expand_price(const Dict &saved, std::string_view currency);

// Merging four copies of a grade into one of the next: one set, every set (a preview {sets, rows}
// of [grade, sets]; copies a merge makes are not merged again in the same call), and buying room.
Dict merge(BoundLanterns &lanterns, GameState &game, std::string_view id, int64_t grade,
           int64_t expected_revision);
Dict merge_all_preview(const Dict &saved);
Dict merge_all(BoundLanterns &lanterns, GameState &game, int64_t expected_revision);
Dict expand(BoundLanterns &lanterns, GameState &game, std::string_view currency, int64_t expected_revision);

// The player's spirit operations, refused while the spirits are closed.
Dict equip_spirit_copy(GameState &game, std::string_view id, int64_t grade, int64_t slot,
                       int64_t expected_revision);
Dict merge_spirit_copies(GameState &game, std::string_view id, int64_t grade, int64_t expected_revision);
Dict merge_all_spirit_copies(GameState &game, int64_t expected_revision);
Dict expand_spirit_inventory(GameState &game, std::string_view currency, int64_t expected_revision);

// Puts a fresh copy instance of a held copy into an open battle slot, emptying any other slot that
// holds the same spirit.
Dict equip_copy(BoundLanterns &lanterns, GameState &game, std::string_view id, int64_t grade, int64_t slot,
                int64_t expected_revision);

// Bond earning: one accepted field kill for every equipped spirit with a development entry, up to
// 9,000 kills; every 150 kills earn a Common copy, held back while the inventory is full and given by
// a later kill once room frees. Changes the live sub-state in place, without a revision.
inline constexpr int64_t BOND_MAX = 9000;
inline constexpr int64_t KILLS_PER_COPY = 150;
void earn(const BoundLanterns &lanterns, Dict &saved);
// The field cycle the kills belong to: "stage:run:cycle" of the saved `field_cycle`.
std::string cycle_key(const GameState &game);

// The free claim of a catalogue spirit once the boss of its stage fell for the first time.
Dict claim(BoundLanterns &lanterns, GameState &game, std::string_view id, int64_t expected_revision);
// One development step: what it needs (bond XP for a level; for the other axes the copies, Light
// Shards and requirements of the content's recipe, a unique rank drawing copies of its own element),
// and applying it, which takes exactly that; the screen passes the ingredients it showed.
Dict preview(const BoundLanterns &lanterns, const Dict &state, std::string_view uid, std::string_view axis);
Dict grow(BoundLanterns &lanterns, GameState &game, std::string_view uid, std::string_view axis,
          int64_t expected_revision, const List &ingredients);

} // namespace spirit_growth_rules

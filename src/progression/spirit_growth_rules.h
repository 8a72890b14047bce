#pragma once
// The spirits' growth rules: the development record of each owned spirit, graded copies and the
// read-time steps that bring older spirit records to the current model, the free claim after a first
// boss victory and the preview and application of one development step. The bound lanterns runtime
// (the collection) passes itself first; the rules keep no state of their own. Development recipes are
// off while the content leaves `growth_enabled` unset: the preview then names nothing to apply.

#include "base/json.h"

#include <cstdint>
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

// The copy grade an instance was made from, 0 for one that was not.
int64_t copy_grade_of(const Dict &record);
// The copies of a spirit at a grade (1 to 5; 0 outside), and adding some.
int64_t copy_count(const Dict &saved, std::string_view id, int64_t grade);
void add_copies(Dict &saved, std::string_view id, int64_t grade, int64_t count);

// The free claim of a catalogue spirit once the boss of its stage fell for the first time.
Dict claim(BoundLanterns &lanterns, GameState &game, std::string_view id, int64_t expected_revision);
// One development step: what it needs, and applying it.
Dict preview(const BoundLanterns &lanterns, const Dict &state, std::string_view uid, std::string_view axis);
Dict grow(BoundLanterns &lanterns, GameState &game, std::string_view uid, std::string_view axis,
          int64_t expected_revision, const List &ingredients);

} // namespace spirit_growth_rules

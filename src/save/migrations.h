#pragma once
// Save migrations: named steps that bring a saved state written by an older build up to the current
// rules, each run at most once in the life of a save (the ledger `migrations_applied`). A new
// character's ledger holds every step, so it never runs one.
//
// The reader applies the pending steps before validation, so the steps work on a document nobody
// has checked yet: every number they use is range-checked, and a value out of range leaves that
// step's effect out (validation then judges the document). They change only the document in hand.

#include "base/json.h"
#include "game/features.h"

#include <string>
#include <vector>

class ContentDB;

namespace SaveMigrations {

// Step ids, in the order they apply (the feature list's order).
const std::vector<std::string> &STEPS();
// Step id -> the id it had in earlier builds, which also counts as applied.
const Dict &legacy_ids();
// The steps, in order, whose id (or former id) the ledger lacks. A ledger that is not a list counts
// as empty.
std::vector<std::string> pending(const Dict &document);
// Runs the pending steps, appends each id to the ledger, returns the ids run.
std::vector<std::string> apply(Dict &document, const ContentDB &data);

// The steps of the core keys; the features declare theirs in their own files.
void v4_migration_ledger(Dict &document, const ContentDB &data);
void catalogue_crit_scale_v1(Dict &document, const ContentDB &data);
void catalogue_no_defense_v1(Dict &document, const ContentDB &data);
void battery_saver_setting_v1(Dict &document, const ContentDB &data);
inline constexpr SaveMigrationStep V4_MIGRATION_LEDGER{"v4_migration_ledger", v4_migration_ledger};
inline constexpr SaveMigrationStep CATALOGUE_CRIT_SCALE{"catalogue_crit_scale_v1", catalogue_crit_scale_v1};
inline constexpr SaveMigrationStep CATALOGUE_NO_DEFENSE{"catalogue_no_defense_v1", catalogue_no_defense_v1};
inline constexpr SaveMigrationStep BATTERY_SAVER_SETTING{"battery_saver_setting_v1",
                                                         battery_saver_setting_v1};

} // namespace SaveMigrations

#pragma once
// The player's tutorial record, `settings.tutorial` of the saved state: what was finished or closed
// (each at a catalogue version, so raising a version reopens a tutorial), what waits in the queue and
// the catch-up list, and the one running. It is saved with the game and written by the game's saves;
// nothing here saves. A record of a wrong shape is repaired where it is read, never a reason to refuse
// a save.
//
// A record made for a player who played before tutorials existed (a veteran) is classified once over
// the catalogue: beginner material is closed, important tutorials of features already open wait in
// `catchup`. An older record (version 1) loses its open contextual tips and becomes version 2.

#include "base/json.h"
#include "game/features.h"
#include "tutorial/tutorial_catalog.h"

#include <cstdint>
#include <string>
#include <string_view>

class SavedState;
namespace content_unlocks {
struct Gates;
}

namespace tutorial_state {

inline constexpr std::string_view KEY = "tutorial";
inline constexpr int64_t RECORD_VERSION = 2;
inline constexpr int64_t NEW_MAX_STAGE = 3;
inline constexpr int64_t NEW_MAX_LEVEL = 5;

// The record, made when missing ("new" for a beginner, else "veteran") and repaired in place.
Dict &record(Dict &state);
Dict &record(SavedState &state);
// `settings.first_hints` is set and the hero is still at most at stage 3 and level 5.
bool is_beginner(const Dict &state);

// Closed at `version`: finished or skipped at that version or a later one.
bool is_done(const Dict &record, std::string_view id, int64_t version);
bool is_skipped(const Dict &record, std::string_view id, int64_t version);
bool is_closed(const Dict &record, std::string_view id, int64_t version);

void mark_done(Dict &record, std::string_view id, int64_t version);
// A tutorial done at `version` keeps no skipped mark; it leaves the lists all the same.
void mark_skipped(Dict &record, std::string_view id, int64_t version);
// False when the id is queued already or running.
bool enqueue(Dict &record, std::string_view id);
void set_active(Dict &record, std::string_view id, int64_t step);
// The running tutorial's id ("" for none), put back at the front of the queue; `active` stays.
std::string restore_interrupted(Dict &record);

// The classification of a record just made: run once in a save's life.
void classify(Dict &state, const tutorial_catalog::Catalog &catalog, const content_unlocks::Gates *gates);
// A veteran's open contextual tips are closed; the record reaches the current version.
void quiet_veteran_tips(Dict &record, const tutorial_catalog::Catalog &catalog);
// A record below the current version goes through `quiet_veteran_tips`.
void migrate(Dict &record, const tutorial_catalog::Catalog &catalog);
// The record as the tutorials read it: classified when this call makes it, migrated when it is old.
Dict &classified_record(Dict &state, const tutorial_catalog::Catalog &catalog,
                        const content_unlocks::Gates *gates);

// Any record is accepted: `record` repairs every shape.
bool valid(const Dict &state, SaveCheck &check);
inline constexpr SavedFeature SAVED{"settings.tutorial", valid};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "tutorial_state",
    .saved = SAVED,
};

} // namespace tutorial_state

#pragma once
// Companion options: rolled stat lines of each witness, and the companion advancement duel.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/combat_state.h"
#include "economy/stage_finish_steps.h"
#include "game/content_documents.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentDB;
class GameState;

namespace companion_options {
void apply(HeroStats &stats, const Dict &state);
// Ends an advance duel.
void finish_duel(GameState &game, bool success);
// Dresses a boss telegraph of a companion duel with its companion.
void dress_duel_cast(GameState &game, BossTelegraph &telegraph);

inline constexpr std::string_view KEY = "companion_options";
// The party's presentation document, whose members list each companion's looks.
inline constexpr std::string_view PARTY_PATH = "data/presentation/companion_party_v1.json";

// One look a companion can wear: the actor drawn, the duel grade that opens it, its name, and the
// training total that opens it sooner (when set).
struct Costume {
    std::string actor;
    int64_t grade = 0;
    std::string name;
    std::optional<int64_t> ranks;
    bool operator==(const Costume &) const = default;
};
// The saved options of one companion; a companion without a record reads as step 0 and no look.
struct Member {
    int64_t step = 0;
    std::string look;
};
Member member(const Dict &state, std::string_view id);
// Raised with every change of looks and options; 0 without the record.
int64_t revision(const Dict &state);
// Every companion's looks by companion id, each in file order: its `costumes`, else one per tier actor
// (grade 7 per tier, named by `tier_names`). The party document is optional (without it no companion
// has a look) and is read and checked once with the content database.
struct Looks {
    std::map<std::string, std::vector<Costume>, std::less<>> members;
};
// The looks of a parsed party document. Each problem names the document, the row and the field; a
// row without an actor is left out.
Looks read_looks(const Dict &party_doc, std::vector<std::string> &errors);
std::shared_ptr<const void> load_looks(FileSystem &files, std::vector<std::string> &errors);
inline constexpr ContentDocument LOOKS_CONTENT{PARTY_PATH, load_looks, nullptr};
// One companion's looks, from a parsed party document or from the database's.
std::vector<Costume> costumes(const Dict &party_doc, std::string_view id);
const std::vector<Costume> &costumes(const ContentDB &db, std::string_view id);
// The companion's training total over its support tracks.
int64_t rank_total(const Dict &state, std::string_view id);
bool costume_open(const Dict &state, std::string_view id, const Costume &row);
// The look the companion wears: the chosen one while it is open, else the last open one; none when no
// look is open.
std::optional<Costume> worn(const Dict &state, std::string_view id, const std::vector<Costume> &rows);
// The same over the game's own content and state; none without content.
std::optional<Costume> worn(const GameState &game, std::string_view id);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"companion_options", StatPoint::Companions, nullptr, apply_to_hero, 130};
// Its place in the stage finish: an advance duel settles its own encounter, whatever ended it.
void finish_side_mode(GameState &game, bool success, std::string_view failure_cause);
inline constexpr SideModeFinish DUEL_FINISH{FightMode::Advance, finish_side_mode};
} // namespace companion_options

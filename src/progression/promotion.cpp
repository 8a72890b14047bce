/*
 * Loads the promotion rank table, answers queries about ranks and backs the promotion operations
 * of GameState. load_ranks builds the table and collects errors; rank_table later fetches it from
 * the content database for ranks and emblem_path. The player's rank comes from the saved state,
 * independently of the table, so it can lie beyond the last row.
 */
#include "progression/promotion.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/encounter_end.h"
#include "game/content_db.h"
#include "game/game_state.h"

#include <algorithm>

namespace promotion {

// The rank table arrives with the promotion screens; until then no rank caps the saved one.
int64_t rank(const Dict &state) {
    // A missing record or a negative saved rank reads as 0.
    return std::max<int64_t>(0, json::whole(json::rec(state, KEY), "rank", 0));
}

// The result is never null: a document that cannot be read, or has no list of ranks, gives an
// empty table.
std::shared_ptr<const void> load_ranks(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<RankTable>();
    const content_cache::Document doc = content_error::read(files, RANKS_PATH, errors);
    if (!doc.ok())
        return made;
    const Value *rows = doc.doc.if_contains("ranks");
    if (!rows || !rows->is_array()) {
        errors.push_back(content_error::line(RANKS_PATH, "ranks", rows ? "not a list" : "missing"));
        return made;
    }
    for (size_t i = 0; i < rows->as_array().size(); ++i) {
        const std::string where = fill("ranks[%d]", {int64_t(i)});
        const Dict *row = rows->as_array()[i].if_object();
        if (!row) {
            errors.push_back(content_error::line(RANKS_PATH, where, "not a record"));
            // One malformed row does not stop the load, so a single pass can report errors from
            // several rows.
            continue;
        }
        Rank rank{json::text(*row, "name_en"), int64_t(i)};
        // A missing name is accepted without an error. A name of another type is reported, but its
        // row is still added.
        if (const Value *name = row->if_contains("name_en"); name && !name->is_string())
            errors.push_back(content_error::line(RANKS_PATH, where + ".name_en", "not a text"));
        if (const Value *badge = row->if_contains("badge_index")) {
            // A value outside the range is reported and the badge set at construction stays in
            // place.
            if (validator_kit::whole_in(badge, 0, 98))
                rank.badge_index = json::whole(*row, "badge_index");
            else
                errors.push_back(content_error::line(RANKS_PATH, where + ".badge_index",
                                                     "not a whole number from 0 to 98"));
        }
        made->rows.push_back(std::move(rank));
    }
    return made;
}

const RankTable &rank_table(const ContentDB *db) {
    return content_document::of<RankTable>(db ? db->document(RANKS_CONTENT) : nullptr);
}

List ranks(const ContentDB *db) {
    List rows;
    for (const Rank &rank : rank_table(db).rows)
        rows.push_back(Dict{{"name_en", rank.name_en}, {"badge_index", rank.badge_index}});
    return rows;
}

std::string emblem_path(const ContentDB *db, int64_t rank_index) {
    const std::vector<Rank> &rows = rank_table(db).rows;
    // A rank outside the table serves as its own badge number. Emblem files are numbered one above
    // the badge: badge 0 gives 1, and with five rows rank 7 gives 8.
    const int64_t shown = rank_index >= 0 && rank_index < int64_t(rows.size())
                              ? rows[size_t(rank_index)].badge_index
                              : rank_index;
    return fill(EMBLEMS, {shown + 1});
}

std::string row_state(const Dict &state, int64_t index) {
    const int64_t at = rank(state);
    // With a saved rank of 2, rows 0 and 1 are complete, row 2 is the challenge and row 3 onward
    // is locked.
    return index < at ? "complete" : index == at ? "challenge" : "locked";
}

Dict trial_plan(int64_t /*index*/) {
    return {};
}

Dict next_info(GameState &game) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

Dict start_trial(GameState &game) {
    return game._result(false, GameState::NOT_AVAILABLE);
}

// No promotion trial can be started yet.
void before_remove(GameState & /*game*/) {}
void after_remove(GameState & /*game*/) {}

} // namespace promotion

// Without the rank table every rank multiplies by 1.
void promotion::apply(const GameState & /*game*/, HeroStats &stats) {
    // Assigned, not multiplied, so repeated recalculations cannot compound it.
    stats.promotion_multiplier = 1.0;
}

// The trial's promotion arrives with the trials; the encounter ends where it stands.
void promotion::finish_trial(GameState &game, bool success, std::string_view /*cause*/) {
    // The outcome goes to the encounter's end only; the saved rank is not changed here.
    encounter_end::finish(game, success, 2.5, encounter_end::Swing::Cancel);
}

namespace promotion {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace promotion

namespace promotion {

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game, stats);
}

} // namespace promotion

// The facade's promotion operations.

Dict GameState::promotion_info() {
    return promotion::next_info(*this);
}

// Hands back the result of start_trial as it is, so a refusal reaches the caller unchanged.
Dict GameState::promote() {
    return promotion::start_trial(*this);
}

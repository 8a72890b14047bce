/*
 * Loads the rank table, turns the saved rank into the hero's multiplier, the ladder's row states
 * and the emblem, and works out foe stats for stages on and past the authored ones. The rank is
 * saved as a bare number, and readers go through `rank`, which clamps it to the loaded rows before
 * it is used as a subscript. `valid` is stricter and refuses a save whose rank lies beyond those
 * rows. The tester grants at the end write the rank directly, without a trial.
 */
#include "growth/promotion.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>

namespace promotion {

namespace {

// The highest level a row may recommend; a level is a whole number well within this.
constexpr double MOST_RECOMMENDED_LEVEL = 1e9;
// Rank and revision stay whole numbers a double holds exactly.
constexpr double MOST_REVISIONS = 9e15;
// Extrapolated stages grow from the mean step of at most this many stages before the last.
constexpr int64_t STAGE_BASE_SPAN = 7;

// Each field is checked on its own and its error collected, so one load reports all the faults of
// a row. A field that fails keeps the value the caller put in `rank`. The badge and the
// recommended level may be absent; the other three are required.
void read_rank_row(const Dict &row, size_t i, Rank &rank, std::vector<std::string> &errors) {
    const std::string where = fill("ranks[%d]", {int64_t(i)});
    auto error = [&](std::string_view field, std::string_view what) {
        errors.push_back(content_error::line(RANKS_PATH, where + "." + std::string(field), what));
    };
    if (const Value *index = row.if_contains("index"); !index)
        error("index", "missing");
    else if (!validator_kit::whole_in(index, double(i), double(i)))
        error("index", "not the row's own position");
    if (const Value *name = row.if_contains("name_en"); !name)
        error("name_en", "missing");
    else if (!name->is_string())
        error("name_en", "not a text");
    else
        rank.name_en = std::string(name->as_string());
    if (const Value *m = row.if_contains("multiplier"); !m)
        error("multiplier", "missing");
    else if (const std::optional<double> n = json::finite_of(m); !n || *n <= 0.0)
        error("multiplier", "not a positive finite number");
    else
        rank.multiplier = *n;
    if (const Value *badge = row.if_contains("badge_index")) {
        // The upper end follows from the picture names: `emblem_path` adds 1 and prints two
        // digits, so 98 gives badge_99.
        if (validator_kit::whole_in(badge, 0, 98))
            rank.badge_index = json::whole(row, "badge_index");
        else
            error("badge_index", "not a whole number from 0 to 98");
    }
    if (const Value *level = row.if_contains("recommended_level")) {
        if (validator_kit::whole_in(level, 1, MOST_RECOMMENDED_LEVEL))
            rank.recommended_level = json::whole(row, "recommended_level");
        else
            error("recommended_level", "not a whole number of at least 1");
    }
}

// A stat as a stage row holds it; anything but a positive finite number counts as nothing.
double stage_stat(const Dict &stats, std::string_view key) {
    const double v = json::num(stats, key, 0.0);
    return std::isfinite(v) && v > 0.0 ? std::min(v, GameState::GOLD_CAP) : 0.0;
}

// Expects a number from 1 to the last stage; `stage_base` keeps its calls within that.
StageBase authored_base(const ContentDB &db, int64_t number) {
    const StageRecord held = db.stage(int(number));
    const Dict &stats = json::rec(*held, "base_enemy_stats");
    return {stage_stat(stats, "health"), stage_stat(stats, "attack"), stage_stat(stats, "defense")};
}

// tail × ratio^steps, where ratio is the mean growth per stage from head to tail and never below 1.
double extrapolate(double tail, double head, int64_t span, int64_t steps) {
    // With no earlier stage to compare, or a stat of 0, there is no growth to measure and the stat
    // stays flat.
    if (span <= 0 || !(tail > 0.0))
        return tail;
    // A head below 1 counts as 1, which also avoids dividing by zero. With tail 1280, head 10 and
    // span 7 the ratio is 128^(1/7) = 2, so 3 steps past the last stage give 1280 × 8 = 10240.
    const double ratio = std::pow(std::max(1.0, tail / std::max(1.0, head)), 1.0 / double(span));
    const double grown = tail * std::pow(ratio, double(steps));
    // A power that overflows to infinity becomes the cap instead of reaching a fight.
    return std::isfinite(grown) ? std::min(grown, GameState::GOLD_CAP) : GameState::GOLD_CAP;
}

} // namespace

// Returns a table even when the file fails, left empty in that case; the failure itself travels in
// `errors`.
std::shared_ptr<const void> load_ranks(FileSystem &files, std::vector<std::string> &errors) {
    auto made = std::make_shared<RankTable>();
    const content_cache::Document doc = content_error::required(files, RANKS_PATH, errors);
    if (!doc.ok())
        return made;
    const Value *rows = doc.doc.if_contains("ranks");
    if (!rows || !rows->is_array()) {
        errors.push_back(content_error::line(RANKS_PATH, "ranks", rows ? "not a list" : "missing"));
        return made;
    }
    // The starting rank is a row too: without one no save could say where the hero stands.
    if (rows->as_array().empty())
        errors.push_back(content_error::line(RANKS_PATH, "ranks", "no rows"));
    for (size_t i = 0; i < rows->as_array().size(); ++i) {
        const Dict *row = rows->as_array()[i].if_object();
        if (!row) {
            errors.push_back(
                content_error::line(RANKS_PATH, fill("ranks[%d]", {int64_t(i)}), "not a record"));
            continue;
        }
        Rank rank;
        // Both are set before the fields are read, since `read_rank_row` writes the badge only
        // when the row holds a valid one.
        rank.index = int64_t(i);
        rank.badge_index = int64_t(i);
        read_rank_row(*row, i, rank, errors);
        made->rows.push_back(std::move(rank));
    }
    return made;
}

const RankTable &rank_table(const ContentDB *db) {
    return feature_kit::doc<RankTable>(db, RANKS_CONTENT);
}

Dict rank_row(const Rank &rank) {
    return Dict{{"index", rank.index},
                {"name_en", rank.name_en},
                {"multiplier", rank.multiplier},
                {"badge_index", rank.badge_index},
                {"recommended_level", rank.recommended_level}};
}

List ranks(const ContentDB *db) {
    List rows;
    for (const Rank &rank : rank_table(db).rows)
        rows.push_back(rank_row(rank));
    return rows;
}

int64_t stored_rank(const Dict &state) {
    return std::max<int64_t>(0, json::whole(json::rec(state, KEY), "rank", 0));
}

// With 5 rows a saved 9 reads as 4. The inner max matters for an empty table, where rows - 1 would
// put the upper bound of the clamp below its lower one.
int64_t rank(const Dict &state, const ContentDB *db) {
    const int64_t rows = int64_t(rank_table(db).rows.size());
    return std::clamp<int64_t>(stored_rank(state), 0, std::max<int64_t>(0, rows - 1));
}

int64_t rank_of(const GameState &game) {
    return rank(game.state().view(), game.data().get());
}

// At rank 2, rows 0 to 2 are complete, 3 is the challenge and 4 onwards locked. The index is not
// checked against the table.
std::string row_state(const Dict &state, const ContentDB *db, int64_t index) {
    const int64_t at = rank(state, db);
    return index <= at ? "complete" : index == at + 1 ? "challenge" : "locked";
}

double multiplier(const Dict &state, const ContentDB *db) {
    const std::vector<Rank> &rows = rank_table(db).rows;
    return rows.empty() ? 1.0 : rows[size_t(rank(state, db))].multiplier;
}

// Multiplies the stats in place, so it must run once per recalculation: a second call on the same
// record would apply the multiplier twice.
void apply(const GameState &game, HeroStats &stats) {
    const double m = multiplier(game.state().view(), game.data().get());
    auto scaled = [m](double v) {
        const double out = v * m;
        // A NaN stat stays out of the hero's numbers; an overflow stops at the cap.
        return std::isnan(out) ? 0.0 : std::clamp(out, 0.0, GameState::GOLD_CAP);
    };
    stats.attack = scaled(stats.attack);
    stats.health = scaled(stats.health);
    stats.promotion_multiplier = m;
}

Dict next_info(const GameState &game) {
    const ContentDB *db = game.data().get();
    const std::vector<Rank> &rows = rank_table(db).rows;
    const int64_t c = rank(game.state().view(), db);
    Dict info;
    const Dict current = rows.empty() ? Dict{} : rank_row(rows[size_t(c)]);
    // An empty table lands here too, since 0 + 1 >= 0, and reports the maximum with an empty
    // `current`.
    if (c + 1 >= int64_t(rows.size())) {
        info["max"] = true;
        info["current"] = current;
        return info;
    }
    const Rank &next = rows[size_t(c + 1)];
    info["max"] = false;
    info["current"] = current;
    info["next"] = rank_row(next);
    // Compares the saved level, not a stage, and is only reported: `ready` is true whatever it
    // says.
    info["stage_ok"] = json::whole(game.state().view(), "level", 1) >= next.recommended_level;
    info["ready"] = true;
    return info;
}

std::string emblem_path(const ContentDB *db, int64_t rank_index) {
    const std::vector<Rank> &rows = rank_table(db).rows;
    const int64_t shown = rank_index >= 0 && rank_index < int64_t(rows.size())
                              ? rows[size_t(rank_index)].badge_index
                              : rank_index;
    return fill(EMBLEMS, {shown + 1});
}

// Numbers below 1 read as stage 1, and a database without stages gives all zeros.
StageBase stage_base(const ContentDB &db, int64_t stage_number) {
    const int64_t last = db.max_stage();
    const int64_t number = std::max<int64_t>(1, stage_number);
    if (last < 1)
        return {};
    if (number <= last)
        return authored_base(db, number);
    // Seven stages back, or fewer when the table is short: a last stage of 100 is compared with
    // stage 93, a last stage of 4 with stage 1 over a span of 3. A single stage gives span 0, and
    // the tail then stands in for the head.
    const int64_t span = last - std::max<int64_t>(1, last - STAGE_BASE_SPAN);
    const StageBase tail = authored_base(db, last);
    const StageBase head = span > 0 ? authored_base(db, last - span) : tail;
    const int64_t steps = number - last;
    return {extrapolate(tail.health, head.health, span, steps),
            extrapolate(tail.attack, head.attack, span, steps),
            extrapolate(tail.defense, head.defense, span, steps)};
}

StageBase stage_base(const GameState &game, int64_t stage_number) {
    return game.data() ? stage_base(*game.data(), stage_number) : StageBase{};
}

} // namespace promotion

namespace promotion {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &d) {
        // Runs before the row check below, which relies on `rank` being a whole number.
        for (std::string_view key : {"rank", "revision"})
            if (!validator_kit::whole_in(d.if_contains(key), 0, MOST_REVISIONS))
                return validator_kit::fail(check, KEY, std::string(key) + " must be a whole number from 0");
        // Without a loaded table there are no rows to judge by, and start-up stops on that first.
        const size_t rows = rank_table(check.data).rows.size();
        // Ranks count from 0, so with 5 rows a saved 4 passes and 5 is refused.
        if (rows > 0 && json::whole(d, "rank") >= int64_t(rows))
            return validator_kit::fail(check, KEY, "rank beyond the rank table");
        return true;
    });
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(game, stats);
}

} // namespace promotion

namespace {

debug_grants::Done set_debug_rank(GameState &game, bool top) {
    return debug_grants::transaction(game, [&] {
        const Value *held = game.state().if_contains(promotion::KEY);
        // Starts from a copy of the held record so that its other fields survive; a missing or
        // malformed one starts at rank 0 and revision 0.
        Dict sub = held && held->is_object() ? held->get_object() : Dict{{"rank", 0}, {"revision", 0}};
        const int64_t rows = int64_t(promotion::rank_table(game.data().get()).rows.size());
        // With 5 rows the top is 4; without a loaded table it is 0.
        sub["rank"] = top ? std::max<int64_t>(0, rows - 1) : 0;
        debug_grants::bump(sub);
        game.state()[promotion::KEY] = std::move(sub);
        return std::string();
    });
}

} // namespace

debug_grants::Done promotion::debug_max_rank(GameState &game) {
    return set_debug_rank(game, true);
}

// The record stays in the save with rank 0; it is not erased.
debug_grants::Done promotion::debug_reset_rank(GameState &game) {
    return set_debug_rank(game, false);
}

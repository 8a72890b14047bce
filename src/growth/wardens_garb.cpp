/*
 * Loads the promotion garbs and decides which garbs a player owns, what they grant and which one
 * is worn. The rank number chooses the source: the table and the promotion rank below
 * `ARENA_RANK`, the account's cosmetics at it, and the granted looks above it. Lookups, ownership
 * and the worn garb all branch on that split, so a garb's rank must stay in its own range. Bonuses
 * and line multipliers come from the table alone and are worked out anew on each call.
 */
#include "growth/wardens_garb.h"

#include "base/format.h"
#include "combat/acc_dodge_pct.h"
#include "combat/paperdoll_look.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/promotion.h"

#include <algorithm>
#include <cmath>

namespace wardens_garb {

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    auto out = std::make_shared<Garbs>();
    const content_cache::Document read = content_error::required(files, PATH, errors);
    // A document that could not be read still gives a valid, empty table, so the functions that
    // walk the rows find none.
    if (!read.ok())
        return out;
    const content_error::Fields top{PATH, read.doc, "", errors};
    top.each_record("garbs", true, [&](size_t, const content_error::Fields &f) {
        Garb g;
        // Ending at 89 keeps table rows out of the arena's and event garbs' numbers, where `garb`
        // and `owns` would never look in the table.
        f.whole("rank", g.rank, 0, ARENA_RANK - 1, true);
        f.text("name", g.name, true, false);
        f.text("icon", g.icon, true, false);
        if (!g.icon.empty() && !path_ok(g.icon))
            f.fail("icon", "not a path inside the packaged root");
        // The stat must be present but may be empty text, which marks a garb without a bonus. That
        // is why it is read by hand.
        if (const Value *stat = f.present("stat", true); stat && !stat->is_string())
            f.fail("stat", "not a text");
        else if (stat)
            g.stat = std::string(stat->get_string());
        if (std::find(std::begin(STATS), std::end(STATS), g.stat) == std::end(STATS))
            f.fail("stat", "not dodge, accuracy, xp, gold or \"\"");
        f.real("value", g.value, 0.0, 1e6, true);
        f.whole("line", g.line, -1, LINES - 1, true);
        f.whole("multiplier", g.multiplier, 1, 100, true);
        if (f.present("arena") || f.present("look_id"))
            f.fail(f.present("arena") ? "arena" : "look_id", "only the arena and event garbs carry it");
        // Compared before the row is added. Ranks must be unique because `garb` returns the first
        // match, while `bonuses` would count both rows.
        if (std::any_of(out->rows.begin(), out->rows.end(), [&](const Garb &o) { return o.rank == g.rank; }))
            f.fail("rank", "repeats an earlier garb");
        out->rows.push_back(std::move(g));
    });
    return out;
}

Dict row(const Garb &g) {
    return Dict{{"rank", g.rank},
                {"name", g.name},
                {"icon", g.icon},
                {"stat", g.stat},
                {"value", g.value},
                {"line", g.line},
                {"multiplier", g.multiplier}};
}

namespace {

Dict garb_arena_row() {
    // With no stat, line −1 and multiplier 1, this row makes `bonus_lines` return nothing.
    Garb arena{ARENA_RANK, ARENA_NAME, ARENA_ICON, "", 0.0, -1, 1};
    Dict r = row(arena);
    r["arena"] = true;
    return r;
}

// The result points into `events`, so callers keep the list in a local variable while they use it.
// A row without a rank reads as −1 and matches no event garb.
const Dict *garb_event_row(const List &events, int64_t rank) {
    for (const Value &v : events)
        if (const Dict *r = v.if_object(); r && json::whole(*r, "rank", -1) == rank)
            return r;
    return nullptr;
}

} // namespace

// Ownership is cumulative: at promotion rank 3, every garb in the table with a rank up to 3 is
// included.
std::vector<Garb> owned(const Dict &state, const ContentDB *db) {
    const int64_t rank = promotion::rank(state, db);
    std::vector<Garb> out;
    for (const Garb &g : doc(db).rows)
        if (g.rank <= rank)
            out.push_back(g);
    return out;
}

int64_t line_multiplier(const Dict &state, const ContentDB *db, int64_t line) {
    const int64_t rank = promotion::rank(state, db);
    int64_t best = 1;
    // Takes the largest and does not multiply: owned garbs giving ×2 and ×3 on the same line
    // result in 3, not 6.
    for (const Garb &g : doc(db).rows)
        if (g.rank <= rank && g.line == line)
            best = std::max(best, g.multiplier);
    return best;
}

Dict bonuses(const Dict &state, const ContentDB *db) {
    const int64_t rank = promotion::rank(state, db);
    Dict out;
    for (const Garb &g : doc(db).rows)
        if (g.rank <= rank)
            out[g.stat] = json::num(out, g.stat) + g.value;
    return out;
}

Dict garb(const ContentDB *db, int64_t rank) {
    if (rank == ARENA_RANK)
        return garb_arena_row();
    if (rank > ARENA_RANK) {
        const List events = paperdoll_look::event_garbs(paperdoll_look::look(db));
        const Dict *r = garb_event_row(events, rank);
        // Copies the row, since `events` ends with this block.
        return r ? *r : Dict{};
    }
    for (const Garb &g : doc(db).rows)
        if (g.rank == rank)
            return row(g);
    return {};
}

// Only the arena garb needs the live account; every other rank is passed on to the overload that
// reads the saved state.
bool owns(const GameState &game, int64_t rank) {
    if (rank == ARENA_RANK)
        return game.cloud_live().owns_cosmetic("arena_garb");
    return owns(game.state(), game.data().get(), rank);
}

// The state alone cannot show the arena garb, so it counts as not owned here. An event garb is
// owned when its `look_id` is among the granted looks, whatever the promotion rank.
bool owns(const Dict &state, const ContentDB *db, int64_t rank) {
    if (rank == ARENA_RANK)
        return false;
    if (rank > ARENA_RANK) {
        const List events = paperdoll_look::event_garbs(paperdoll_look::look(db));
        const Dict *r = garb_event_row(events, rank);
        if (!r)
            return false;
        const std::vector<std::string> looks = paperdoll_look::granted(state);
        return std::find(looks.begin(), looks.end(), json::text(*r, "look_id")) != looks.end();
    }
    const std::vector<Garb> &rows = doc(db).rows;
    // The rank must be in the table as well as reached: if the table has no garb 5, a player at
    // rank 8 still does not own it.
    return std::any_of(rows.begin(), rows.end(), [rank](const Garb &g) { return g.rank == rank; }) &&
           rank <= promotion::rank(state, db);
}

List listed(const ContentDB *db) {
    List out;
    for (const Garb &g : doc(db).rows)
        out.emplace_back(row(g));
    out.emplace_back(garb_arena_row());
    // Event rows numbered 90 or lower are left out, since `garb` and `owns` would take such a
    // number for the arena or a promotion garb.
    for (const Value &v : paperdoll_look::event_garbs(paperdoll_look::look(db)))
        if (const Dict *r = v.if_object(); r && json::whole(*r, "rank", -1) > ARENA_RANK)
            out.push_back(v);
    return out;
}

namespace {

// The saved worn rank when it is a rank number at all, else 0.
int64_t saved_worn(const Dict &state) {
    const Value *profile = state.if_contains("player_profile");
    if (!profile || !profile->is_object())
        return 0;
    const Value *rank = profile->get_object().if_contains("worn_garb");
    const std::optional<double> n = rank ? json::finite_of(rank) : std::nullopt;
    // A fraction such as 7.5 or a number outside 1 to 99 counts as nothing worn. The range check
    // also makes the cast below well defined.
    if (!n || *n != std::floor(*n) || *n < 1 || *n > double(RANK_MAX))
        return 0;
    return int64_t(*n);
}

} // namespace

// A saved 90 reads as 0 here because this overload of `owns` refuses the arena garb. Use the
// `GameState` overload where the arena garb should show.
int64_t worn(const Dict &state, const ContentDB *db) {
    const int64_t rank = saved_worn(state);
    return rank != 0 && owns(state, db, rank) ? rank : 0;
}

int64_t worn(const GameState &game) {
    const int64_t rank = saved_worn(game.state());
    return rank != 0 && owns(game, rank) ? rank : 0;
}

std::vector<std::string> bonus_lines(const Dict &garb, GameState *game) {
    std::vector<std::string> lines;
    const std::string stat = json::text(garb, "stat");
    const double raw = json::num(garb, "value");
    // The clamp keeps the cast to `int64_t` in range, and infinite or not-a-number values become
    // 0. Fractions are cut off, so 4.9 is written as 4.
    const double whole = std::isfinite(raw) ? std::trunc(std::clamp(raw, -1e15, 1e15)) : 0.0;
    const std::string value = std::to_string(int64_t(whole));
    // The suffix is given the cut-off value, so the chance it states belongs to the number printed
    // before it.
    if (stat == "dodge")
        lines.push_back(fill("Dodge +%s", {value}) + acc_dodge_pct::suffix("dodge", whole, -1.0, game));
    else if (stat == "accuracy")
        lines.push_back(fill("Accuracy +%s", {value}) + acc_dodge_pct::suffix("accuracy", whole, -1.0, game));
    else if (stat == "xp")
        lines.push_back(fill("Extra EXP +%s", {value + "%"}));
    else if (stat == "gold")
        lines.push_back(fill("Monster Gold +%s", {value + "%"}));
    const int64_t line = json::whole(garb, "line", -1);
    const int64_t multiplier = json::whole(garb, "multiplier", 1);
    if (line >= 0 && multiplier > 1)
        lines.push_back(fill("Oath line %s ×%s", {std::to_string(line + 1), std::to_string(multiplier)}));
    return lines;
}

} // namespace wardens_garb

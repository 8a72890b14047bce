/*
 * Forges stars in one queue per element, engraves them on the nodes of twelve signs and turns both
 * into hero bonuses. The rules come from a content document that `load` checks, and the player's
 * progress is one record under KEY. Counts and levels are read through `settled`, which delivers
 * forges already due into a copy. An operation that spends takes a snapshot, edits such a copy,
 * pays from the live state and ends in `firm_commit`. Engraved stars give energy, a fully engraved
 * sign turns that energy into completion effects, and these feed `gain` and `bonuses`, from which
 * the apply functions change the hero's stats.
 */
#include "mantles/constellation.h"

#include "base/clock.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/record_commit.h"
#include "mantles/memory_tree.h"
#include "mantles/seal_mantles.h"
#include "shop/ad_items.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace constellation {

namespace {

constexpr int64_t FIRM_REVISION_LIMIT = 1'000'000'000'000'000;
// Both the ceiling for most counts in the content and the cap on a crafted count whose star the
// content does not know.
constexpr int64_t FIRM_COUNT_LIMIT = 1'000'000'000;
// The range `valid` accepts for a forge's finishing second. `speed_up` stops at the same low end,
// so a shortened forge still passes the save check.
constexpr int64_t FIRM_UNTIL_LOW = -1'000'000'000'000;
constexpr int64_t FIRM_UNTIL_HIGH = 10'000'000'000'000;
constexpr int64_t FIRM_DAY_LIMIT = 1'000'000'000;
// A cost key with this prefix is paid in mantle copies of the grade written after it, such as
// "mantle_grade_12"; any other cost key names a wallet.
constexpr std::string_view MANTLE_COST = "mantle_grade_";

bool firm_known_element(std::string_view e) {
    return std::find(ELEMENTS.begin(), ELEMENTS.end(), e) != ELEMENTS.end();
}

bool firm_known_size(std::string_view s) {
    return s == "s" || s == "m" || s == "l";
}

const Dict &firm_record(const Dict &state) {
    return json::rec(state, KEY);
}

// Saved counts pass through here before one is added or they are summed, so a negative or huge
// value cannot spread into the result.
int64_t firm_bounded(int64_t v, int64_t hi) {
    return std::clamp<int64_t>(v, 0, hi);
}

// The plain decimal form of a node index, or -1.
int64_t firm_node_key(std::string_view key) {
    // Only the spelling `std::to_string` gives is accepted: "0" and "305" pass, "07" and "+5" do
    // not. Slots are looked up by that spelling, so another form would never be found. Ten digits
    // at most keep `std::stoll` from overflowing.
    if (key.empty() || key.size() > 10 || (key[0] == '0' && key.size() > 1) ||
        key.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    return std::stoll(std::string(key));
}

// The record as operations edit it: every field present and of its shape.
Dict firm_working_copy(const Dict &state) {
    // The operations call `as_object` on these fields without checking, so a missing field, or a
    // non-record where a record belongs, is replaced here by its fresh value. Other fields of the
    // saved record are kept as they are.
    Dict record = view(state);
    const Dict fresh = empty();
    for (const auto &kv : fresh)
        if (!record.contains(kv.key()) || (kv.value().is_object() && !record.at(kv.key()).is_object()))
            record[kv.key()] = kv.value();
    return record;
}

// Delivers every forge due at `now` into `record`; true when one was.
bool firm_deliver(const Firmament &f, Dict &record, int64_t now) {
    Dict &work = record["work"].as_object();
    Dict &made = record["crafted"].as_object();
    Dict &stock = record["stock"].as_object();
    bool any = false;
    for (std::string_view element : ELEMENTS) {
        // A forge is due from the very second it ends: with `until` equal to `now` it is
        // delivered.
        const Value *w = work.if_contains(element);
        if (!w || !w->is_object() || json::num(w->get_object(), "until") > double(now))
            continue;
        // The id is copied out because the work entry that holds it is erased below.
        const std::string id = json::text(w->get_object(), "star");
        int64_t cap = FIRM_COUNT_LIMIT;
        for (const Star &s : f.stars)
            if (s.id == id)
                cap = s.max;
        // The total ever forged and the stock in hand rise together, which keeps the rule in
        // `valid` that no more stars are held than were forged. That check also keeps a forging
        // star's count at least one below its limit, so the cap here does not swallow the new one.
        made[id] = std::min(cap, firm_bounded(json::whole(made, id), FIRM_COUNT_LIMIT) + 1);
        stock[id] = std::min(STOCK_LIMIT, firm_bounded(json::whole(stock, id), STOCK_LIMIT) + 1);
        work.erase(element);
        any = true;
    }
    return any;
}

int64_t firm_total(const Dict &record) {
    // Sums every star ever forged, engraved ones included, and stops at 100 times the limit for
    // one star. This total alone decides the firmament level.
    int64_t sum = 0;
    for (const auto &kv : json::rec(record, "crafted"))
        sum = std::min(FIRM_COUNT_LIMIT * 100, sum + firm_bounded(json::whole(kv.value()), FIRM_COUNT_LIMIT));
    return sum;
}

// A row's `need_make` is the total that lifts the player out of that row, so the last row's value
// is not used. With needs of 5, 20 and 0 in three rows, a total of 7 passes row 1 only and gives
// level 2, and a total of 25 gives level 3. An empty table gives level 1.
int64_t firm_level_of(const Firmament &f, int64_t total) {
    const int64_t top = int64_t(f.levels.size());
    int64_t lv = 1;
    for (const LevelRow &row : f.levels)
        if (row.level < top && total >= row.need_make)
            lv = std::max(lv, row.level + 1);
    return std::clamp<int64_t>(lv, 1, std::max<int64_t>(1, top));
}

int64_t firm_today(int64_t now) {
    // Days are counted by the memory tree's rule, so the daily speed-ups renew when its day
    // changes.
    return memory_tree::day_of(now);
}

// The counter is never cleared at midnight: it carries the day it was written on, and on another
// day its uses read as 0. Any kind but "ads" means the paid counter, as in `firm_daily`.
int64_t firm_used_today(const Dict &record, std::string_view kind, int64_t now) {
    const Dict &c = json::rec(record, kind == "ads" ? "ads" : "paid");
    return json::whole(c, "day", -1) == firm_today(now) ? std::max<int64_t>(0, json::whole(c, "used")) : 0;
}

int64_t firm_daily(const Firmament &f, std::string_view kind) {
    return kind == "ads" ? f.ad_daily : f.premium_daily;
}

// The last step of each operation. The snapshot must have been taken before the live state was
// touched, since wallets, mantle copies and ad counts are changed ahead of this call.
Dict firm_commit(GameState &game, Dict snapshot, Dict record, const Dict &extra) {
    return record_commit::commit(game, std::move(snapshot), KEY, std::move(record), FIRM_REVISION_LIMIT,
                                 UNSAVED, "", extra);
}

// The one seal mantle of `grade`, "" when none.
std::string firm_mantle_id(const GameState &game, std::string_view key) {
    // The key must already be known to start with the prefix, or `substr` could throw. At most six
    // digits are read, so the conversion cannot overflow; anything else after the prefix gives no
    // mantle.
    const std::string_view digits = key.substr(MANTLE_COST.size());
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return "";
    return game.part<SealMantles>().mantle_of_grade(std::stoll(std::string(digits)));
}

// Each engraved node's value raised by its sign's completion, summed by mode and reward.
std::vector<GainMemo::Entry> firm_gain_table(const ContentDB *db, const Dict &state) {
    // Builds what the cached `gain` adds up. Nodes that share a mode and reward are merged, so the
    // table stays short however many nodes are engraved.
    std::vector<GainMemo::Entry> out;
    const Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return out;
    const Dict &slots = json::rec(v->get_object(), "slots");
    if (slots.empty())
        return out;
    const Firmament &f = doc(db);
    for (const Sign &s : f.signs) {
        // A negative value marks the sign's completion as not worked out yet. It is computed at
        // the first engraved node and reused for the rest, so signs without engraved nodes cost
        // nothing.
        double raise = -1.0;
        for (size_t k = s.first; k < s.first + s.nodes.size() && k < f.nodes.size(); ++k) {
            const Node &n = f.nodes[k];
            if (!slots.contains(std::to_string(n.index)))
                continue;
            if (raise < 0.0)
                raise = 1.0 + double(completion(db, state, s.index).effect) / 100.0;
            auto at = std::find_if(out.begin(), out.end(), [&n](const GainMemo::Entry &e) {
                return e.mode == n.mode && e.buff == n.buff;
            });
            if (at == out.end())
                at = out.insert(out.end(), GainMemo::Entry{n.mode, n.buff, 0.0});
            // Entries stay in percent: a node of value 4 in a sign with effect 10 adds 4 * 1.1 =
            // 4.4. `gain` divides by 100 at the end.
            at->percent += n.value * raise;
        }
    }
    return out;
}

// Adds a sign's nodes to the one list shared by all signs and their indexes to the sign itself.
// Both grow in step, so a skipped row leaves no gap and the sign's nodes stay one unbroken run
// starting at `first`.
void firm_load_nodes(const content_error::Fields &f, Sign &sign, Firmament &made, std::set<int64_t> &seen,
                     std::vector<std::string> &errors) {
    const Value *list = f.present("nodes", true);
    if (!list)
        return;
    if (!list->is_array() || list->get_array().empty()) {
        f.fail("nodes", "needs a list of at least one node");
        return;
    }
    const List &rows = list->get_array();
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::string where = f.where + fill("nodes[%d]", {int64_t(k)});
        const Dict *row = rows[k].if_object();
        if (!row) {
            errors.push_back(content_error::line(PATH, where, "not a record"));
            continue;
        }
        const content_error::Fields nf{PATH, *row, where + ".", errors};
        Node n;
        if (nf.whole("index", n.index, 0, FIRM_COUNT_LIMIT, true)) {
            // The hundreds of a node's index name its sign, so node 305 belongs to sign 3.
            // `slot_value` and `engrave` find the sign from the index alone, which is why a node
            // listed under the wrong sign is refused.
            if (sign_of(n.index) != sign.index)
                nf.fail("index", fill("must lie in sign %d (%d00 upward)", {sign.index, sign.index}));
            else if (!seen.insert(n.index).second)
                nf.fail("index", "another node has this index");
        }
        nf.text("element", n.element, true, false);
        if (!n.element.empty() && !firm_known_element(n.element))
            nf.fail("element", "not fire, water, wind or earth");
        nf.text("size", n.size, true, false);
        if (!n.size.empty() && !firm_known_size(n.size))
            nf.fail("size", "not s, m or l");
        nf.real("value", n.value, 0.0, 1e6, true);
        nf.text("buff", n.buff, true, false);
        nf.text("mode", n.mode, true, false);
        // A node with bad fields is still added, so one pass can report the problems of all rows.
        sign.nodes.push_back(n.index);
        made.nodes.push_back(std::move(n));
    }
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_into<Firmament>(
        files, PATH, errors,
        [&](const content_error::Fields &top, Firmament &content) {
            top.whole("memory_tree_levels", content.memory_tree_levels, 0, FIRM_COUNT_LIMIT, true);
            top.whole("unlock_awakening", content.unlock_awakening, 0, FIRM_COUNT_LIMIT, true);
            top.whole("factor", content.factor, 0, 1'000'000, true);
            // The two speed-up kinds share their shape except for the price, which only the
            // premium one has.
            for (const char *key : {"ad", "premium"}) {
                const Value *v = top.present(key, true);
                if (!v)
                    continue;
                if (!v->is_object()) {
                    top.fail(key, "not a record");
                    continue;
                }
                const content_error::Fields f{PATH, v->get_object(), std::string(key) + ".", errors};
                const bool ad = std::string_view(key) == "ad";
                f.whole("daily", ad ? content.ad_daily : content.premium_daily, 0, 1000, true);
                f.whole("minutes", ad ? content.ad_minutes : content.premium_minutes, 0, 1'000'000, true);
                if (!ad)
                    f.whole("cost", content.premium_cost, 0, FIRM_COUNT_LIMIT, true);
            }

            // These sets outlive a single sign, so a repeated index is caught even when the two
            // uses are in different signs.
            std::set<int64_t> node_seen;
            std::set<int64_t> places;
            const List *signs_rows =
                top.each_record("signs", true, [&](size_t, const content_error::Fields &f) {
                    Sign s;
                    if (f.whole("index", s.index, 1, 12, true) && !places.insert(s.index).second)
                        f.fail("index", "another sign has this place");
                    f.text("name", s.name, true, false);
                    f.text("element", s.element, true, false);
                    if (!s.element.empty() && !firm_known_element(s.element))
                        f.fail("element", "not fire, water, wind or earth");
                    f.whole("open_level", s.open_level, 0, 1000, false);
                    f.whole("max_energy", s.max_energy, 0, FIRM_COUNT_LIMIT, false);
                    // Must be set before the nodes are read: it is the place in the shared list
                    // where this sign's run begins, and the energy and gain loops start from it.
                    s.first = content.nodes.size();
                    firm_load_nodes(f, s, content, node_seen, errors);
                    if (const Value *c = f.present("complete", true); c && !c->is_object()) {
                        f.fail("complete", "not a record");
                    } else if (c) {
                        const content_error::Fields cf{PATH, c->get_object(), f.where + "complete.", errors};
                        // These three are divisors in `completion`, hence the lower bound of 1.
                        cf.whole("amplify_per", s.amplify_per, 1, FIRM_COUNT_LIMIT, true);
                        cf.whole("promotion_per", s.promotion_per, 1, FIRM_COUNT_LIMIT, true);
                        cf.whole("effect_per", s.effect_per, 1, FIRM_COUNT_LIMIT, true);
                    }
                    content.signs.push_back(std::move(s));
                });
            // With places limited to 1 to 12 and none repeated, a count of twelve means each place
            // is filled exactly once.
            if (signs_rows && signs_rows->size() != 12)
                top.fail("signs", "needs twelve signs");

            std::set<std::string> ids;
            const List *stars_rows =
                top.each_record("stars", true, [&](size_t, const content_error::Fields &f) {
                    Star s;
                    f.text("id", s.id, true, false);
                    f.text("element", s.element, true, false);
                    f.text("size", s.size, true, false);
                    if (!s.element.empty() && !firm_known_element(s.element))
                        f.fail("element", "not fire, water, wind or earth");
                    if (!s.size.empty() && !firm_known_size(s.size))
                        f.fail("size", "not s, m or l");
                    // Ties the id to its parts, such as "fire_s". Four elements in three sizes
                    // make twelve ids, so with no repeats and twelve rows each pairing has exactly
                    // one star.
                    if (!s.id.empty() && s.id != s.element + "_" + s.size)
                        f.fail("id", "must be its element and size joined by an underscore");
                    else if (!s.id.empty() && !ids.insert(s.id).second)
                        f.fail("id", "another star has this id");
                    f.whole("point", s.point, 0, FIRM_COUNT_LIMIT, true);
                    f.whole("max", s.max, 0, FIRM_COUNT_LIMIT, true);
                    f.whole("open_level", s.open_level, 0, 1000, false);
                    if (const Value *v = f.present("seconds", true); v) {
                        if (!v->is_array() || v->get_array().empty()) {
                            f.fail("seconds", "needs a list of at least one duration");
                        } else {
                            // Entry k is the forging time when k copies have been made already.
                            // One bad entry empties the whole list and is reported once, so later
                            // times never shift to an earlier place.
                            for (const Value &d : v->get_array()) {
                                const std::optional<double> n = json::finite_of(&d);
                                if (!n || *n != std::floor(*n) || *n < 0.0 || *n > 1e9) {
                                    f.fail("seconds", "not a list of whole numbers from 0 to 1000000000");
                                    s.seconds.clear();
                                    break;
                                }
                                s.seconds.push_back(int64_t(*n));
                            }
                        }
                    }
                    if (const Value *v = f.present("cost", true); v && !v->is_object()) {
                        f.fail("cost", "not a record");
                    } else if (v) {
                        const content_error::Fields cf{PATH, v->get_object(), f.where + "cost.", errors};
                        // The keys of a cost are not checked against known currencies here. Their
                        // order is kept, and `craft_block` names the first one the player lacks in
                        // that order.
                        for (const auto &kv : v->get_object()) {
                            int64_t amount = 0;
                            if (cf.whole(kv.key(), amount, 0, FIRM_COUNT_LIMIT, true))
                                s.cost.emplace_back(std::string(kv.key()), amount);
                        }
                    }
                    content.stars.push_back(std::move(s));
                });
            if (stars_rows && stars_rows->size() != 12)
                top.fail("stars", "needs twelve stars");

            const List *levels_rows =
                top.each_record("levels", true, [&](size_t i, const content_error::Fields &f) {
                    LevelRow r;
                    // Rows must run 1, 2, 3 and so on without gaps, because `level_row` finds
                    // level n at position n - 1.
                    if (f.whole("level", r.level, 1, 1000, true) && r.level != int64_t(i) + 1)
                        f.fail("level", fill("must be its row %d", {int64_t(i) + 1}));
                    f.whole("need_make", r.need_make, 0, FIRM_COUNT_LIMIT, true);
                    f.whole("max_level_add", r.max_level_add, 0, 1'000'000, true);
                    f.real("time_decrease", r.time_decrease, 0.0, 100.0, true);
                    f.real("atk", r.atk, 0.0, 1e6, true);
                    f.real("hp", r.hp, 0.0, 1e6, true);
                    f.real("heal", r.heal, 0.0, 1e6, true);
                    content.levels.push_back(std::move(r));
                });
            if (levels_rows && levels_rows->empty())
                top.fail("levels", "needs at least one level row");
        },
        true);
}

// Null for an id the content does not have. The pointer leads into the loaded content, so it must
// not be kept beyond that content's life.
const Star *star(const ContentDB *db, std::string_view id) {
    return find_row::where(doc(db).stars, &Star::id, id);
}

std::vector<const Star *> stars_of(const ContentDB *db, std::string_view element) {
    std::vector<const Star *> out;
    for (const Star &s : doc(db).stars)
        if (s.element == element)
            out.push_back(&s);
    return out;
}

const Sign *sign_def(const ContentDB *db, int64_t index) {
    return find_row::where(doc(db).signs, &Sign::index, index);
}

const Node *node(const ContentDB *db, int64_t index) {
    return find_row::where(doc(db).nodes, &Node::index, index);
}

int64_t sign_of(int64_t node_index) {
    return node_index / 100;
}

// A level outside the table gets the nearest row: with 10 rows, level 0 reads the first and level
// 12 the tenth. Null is returned only for an empty table, so callers must check for that.
const LevelRow *level_row(const ContentDB *db, int64_t lv) {
    const std::vector<LevelRow> &rows = doc(db).levels;
    if (rows.empty())
        return nullptr;
    return &rows[size_t(std::clamp<int64_t>(lv, 1, int64_t(rows.size())) - 1)];
}

int64_t max_level(const ContentDB *db) {
    return int64_t(doc(db).levels.size());
}

// A day of -1 marks a counter that was never used. `firm_working_copy` takes its defaults from
// here and `valid` checks the same fields, so a new field must be handled in all three.
Dict empty() {
    return Dict{{"version", 1},
                {"revision", 0},
                {"crafted", Dict{}},
                {"stock", Dict{}},
                {"work", Dict{}},
                {"slots", Dict{}},
                {"ads", Dict{{"day", -1}, {"used", 0}}},
                {"paid", Dict{{"day", -1}, {"used", 0}}}};
}

Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

bool has_last_star(const ContentDB *db, const Dict &state) {
    return SealMantles::awakening(state) >= doc(db).unlock_awakening;
}

bool memory_tree_done(const ContentDB *db, const Dict &state, int64_t now) {
    return memory_tree::unlocked(db, state) &&
           memory_tree::total_nodes(db, state, now) >= doc(db).memory_tree_levels;
}

bool unlocked(const ContentDB *db, const Dict &state, int64_t now) {
    // The content is checked first because both thresholds are read from it. Requiring at least
    // one level row also means that the level lookup finds a row once the firmament is open.
    const Firmament &f = doc(db);
    return f.loaded && !f.levels.empty() && has_last_star(db, state) && memory_tree_done(db, state, now);
}

// Shows the record as if due forges had been collected, without changing the state. Screens and
// checks therefore see a finished star at once, even before `collect` or an operation saves it.
Dict settled(const ContentDB *db, const Dict &state, int64_t now) {
    Dict record = firm_working_copy(state);
    firm_deliver(doc(db), record, now);
    return record;
}

int64_t crafted(const ContentDB *db, const Dict &state, int64_t now, std::string_view id) {
    return firm_bounded(json::whole(json::rec(settled(db, state, now), "crafted"), id), FIRM_COUNT_LIMIT);
}

int64_t total_crafted(const ContentDB *db, const Dict &state, int64_t now) {
    return firm_total(settled(db, state, now));
}

int64_t level(const ContentDB *db, const Dict &state, int64_t now) {
    return firm_level_of(doc(db), total_crafted(db, state, now));
}

int64_t next_need(const ContentDB *db, const Dict &state, int64_t now) {
    // Returns the total at which the next level starts, not how many are still missing, and 0 at
    // the top. An empty table gives level 1 against a maximum of 0, so it also leaves early and
    // the row below is never null.
    const int64_t lv = level(db, state, now);
    if (lv >= max_level(db))
        return 0;
    return level_row(db, lv)->need_make;
}

int64_t max_level_add(const ContentDB *db, const Dict &state, int64_t now) {
    // A player without a record gets nothing, although the level would read as 1 and the first row
    // might grant something. `bonuses` keeps the same rule.
    if (!state.contains(KEY))
        return 0;
    const LevelRow *row = level_row(db, level(db, state, now));
    return row ? row->max_level_add : 0;
}

int64_t max_level_add_cap(const ContentDB *db) {
    const std::vector<LevelRow> &rows = doc(db).levels;
    return rows.empty() ? 0 : rows.back().max_level_add;
}

int64_t craft_seconds(const ContentDB *db, const Dict &state, int64_t now, std::string_view id) {
    const Star *s = star(db, id);
    if (!s || s->seconds.empty())
        return 0;
    // Each further copy uses the next time in the list, and the last one repeats. With times 60,
    // 300 and 900 and one copy made, the base is 300; a decrease of 10 percent leaves 300 * 90 /
    // 100 = 270 seconds. A decrease of 100 gives 0, which makes the forge due at once.
    const int64_t made = crafted(db, state, now, id);
    const int64_t base = s->seconds[size_t(std::min<int64_t>(made, int64_t(s->seconds.size()) - 1))];
    const LevelRow *row = level_row(db, level(db, state, now));
    const double keep = 100.0 - (row ? row->time_decrease : 0.0);
    return int64_t(std::floor(double(base) * keep / 100.0));
}

bool star_open(const ContentDB *db, const Dict &state, int64_t now, std::string_view id) {
    const Star *s = star(db, id);
    return s && level(db, state, now) >= s->open_level;
}

// An empty answer means that `craft` may go ahead, and it then uses the star without another null
// check. The order decides which reason the player sees when several apply.
std::string craft_block(const GameState &game, std::string_view id) {
    const ContentDB *db = game.data().get();
    const int64_t t_now = memory_tree::now(game);
    const Star *s = star(db, id);
    if (!s)
        return UNKNOWN;
    if (!unlocked(db, game.state(), t_now))
        return DARK;
    // The settled copy is used so that a forge already due neither blocks its element nor is left
    // out of the count and level.
    const Dict record = settled(db, game.state(), t_now);
    if (json::rec(record, "work").contains(s->element))
        return "This nebula is already forging.";
    if (json::whole(json::rec(record, "crafted"), s->id) >= s->max)
        return "No more of this star can be forged.";
    if (firm_level_of(doc(db), firm_total(record)) < s->open_level)
        return fill("Firmament Lv.%d Required", {s->open_level});
    for (const auto &[key, amount] : s->cost)
        if (balance(game, key) < amount)
            return fill("Not enough %s.", {cost_name(key)});
    return "";
}

// What the player can spend on one cost. For mantles this is the spare count from the copy
// protection, not the number owned, and a grade without a mantle counts as 0. A negative wallet
// also reads as 0.
int64_t balance(const GameState &game, std::string_view key) {
    if (key.starts_with(MANTLE_COST)) {
        const std::string id = firm_mantle_id(game, key);
        if (id.empty())
            return 0;
        return json::whole(
            game.part<SealMantles>().copy_protection(json::rec(game.state(), "seal_mantles"), id), "spare");
    }
    return std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), key));
}

std::string cost_name(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> NAMES[] = {
        {"light_shards", "Light Shards"}, {"cinderstone", "Cinderstone"}, {"tidestone", "Tidestone"},
        {"galestone", "Galestone"},       {"barrowstone", "Barrowstone"}, {"diamond", "Diamond"}};
    for (const auto &[k, name] : NAMES)
        if (k == key)
            return std::string(name);
    // A mantle key shows its grade, so "mantle_grade_12" reads "G12 Mantle". A key that fits
    // neither rule is shown as it stands.
    if (key.starts_with(MANTLE_COST))
        return fill("G%s Mantle", {std::string(key.substr(MANTLE_COST.size()))});
    return std::string(key);
}

int64_t uses_left(const ContentDB *db, const Dict &state, int64_t now, std::string_view kind) {
    // Can fall below 0 when the saved uses exceed the content's daily number, so callers should
    // test for 0 or less, as `speed_up` does with the same sum.
    return firm_daily(doc(db), kind) - firm_used_today(firm_record(state), kind, now);
}

bool sign_open(const ContentDB *db, const Dict &state, int64_t now, int64_t index) {
    const Sign *s = sign_def(db, index);
    return s && unlocked(db, state, now) && level(db, state, now) >= s->open_level;
}

std::string slot_star(const Dict &state, int64_t node_index) {
    return json::text(json::rec(firm_record(state), "slots"), std::to_string(node_index));
}

bool matches(const ContentDB *db, int64_t node_index, std::string_view star_id) {
    const Node *n = node(db, node_index);
    const Star *s = star(db, star_id);
    return n && s && n->element == s->element && n->size == s->size;
}

// The factor applies only when both element and size fit the node: a star worth 10 points with a
// factor of 3 gives 30 on a matching node and 10 on any other. An unknown star gives 0.
int64_t energy_of(const ContentDB *db, int64_t node_index, std::string_view star_id) {
    const Star *s = star(db, star_id);
    if (!s)
        return 0;
    return matches(db, node_index, star_id) ? s->point * doc(db).factor : s->point;
}

int64_t sign_energy(const ContentDB *db, const Dict &state, int64_t index) {
    const Sign *s = sign_def(db, index);
    if (!s)
        return 0;
    const Firmament &f = doc(db);
    const Dict &slots = json::rec(firm_record(state), "slots");
    int64_t sum = 0;
    // The sign's nodes are read in place: this runs for every sign whenever a gain is asked.
    for (size_t k = s->first; k < s->first + s->nodes.size() && k < f.nodes.size(); ++k) {
        const Node &n = f.nodes[k];
        const Value *v = slots.if_contains(std::to_string(n.index));
        const Star *st = v && v->is_string() ? star(db, v->get_string()) : nullptr;
        // Must follow the same rule as `energy_of`, which is what the player is told on engraving.
        // A slot naming a star the content lacks adds nothing.
        if (st)
            sum += n.element == st->element && n.size == st->size ? st->point * f.factor : st->point;
    }
    return sum;
}

bool sign_complete(const ContentDB *db, const Dict &state, int64_t index) {
    const Sign *s = sign_def(db, index);
    // Without this test a sign with no nodes would count as complete, because `all_of` is true for
    // an empty list.
    if (!s || s->nodes.empty())
        return false;
    return std::all_of(s->nodes.begin(), s->nodes.end(),
                       [&](int64_t n) { return !slot_star(state, n).empty(); });
}

Completion completion(const ContentDB *db, const Dict &state, int64_t index) {
    Completion c;
    const Sign *s = sign_def(db, index);
    if (!s)
        return c;
    // The element is filled in even for an incomplete sign; the three effects are set only once
    // every node is engraved.
    c.element = s->element;
    if (!sign_complete(db, state, index))
        return c;
    const int64_t energy = sign_energy(db, state, index);
    // A divisor below 1 can only come from content that skipped its check; it counts as 1.
    c.amplify = energy / std::max<int64_t>(1, s->amplify_per);
    c.promotion = energy / std::max<int64_t>(1, s->promotion_per);
    c.effect = energy / std::max<int64_t>(1, s->effect_per);
    return c;
}

// The value of one engraved node in percent, raised by its sign's effect; unlike `gain`, it is not
// divided by 100.
double slot_value(const ContentDB *db, const Dict &state, int64_t node_index) {
    const Node *n = node(db, node_index);
    if (!n || slot_star(state, node_index).empty())
        return 0.0;
    return n->value * (1.0 + double(completion(db, state, sign_of(node_index)).effect) / 100.0);
}

double gain(const ContentDB *db, const Dict &state, std::string_view mode, std::string_view buff) {
    const Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return 0.0;
    const Dict &slots = json::rec(v->get_object(), "slots");
    if (slots.empty())
        return 0.0;
    const Firmament &f = doc(db);
    double sum = 0.0;
    // Every reward asks this, so each sign's nodes are read in place and its completion is worked
    // out only when one of them counts.
    for (const Sign &s : f.signs) {
        double part = 0.0;
        for (size_t k = s.first; k < s.first + s.nodes.size() && k < f.nodes.size(); ++k) {
            const Node &n = f.nodes[k];
            // A node of mode "all" counts for every request. An empty requested mode gets only
            // those nodes, not the ones bound to a named mode.
            if (n.buff != buff || (n.mode != "all" && (mode.empty() || n.mode != mode)))
                continue;
            if (!slots.contains(std::to_string(n.index)))
                continue;
            part += n.value;
        }
        if (part > 0.0)
            sum += part * (1.0 + double(completion(db, state, s.index).effect) / 100.0);
    }
    return sum / 100.0;
}

double gain(const GameState &game, std::string_view mode, std::string_view buff) {
    GainMemo &memo = game.part<GainMemo>();
    const ContentDB *db = game.data().get();
    const void *content = db ? db->document(CONTENT) : nullptr;
    const uint64_t stamp = game.state().stamp(KEY);
    // The table depends only on the content and the saved record, so it is rebuilt when either the
    // content pointer or the record's stamp differs. Time is not part of the key because
    // delivering a forge changes no slot. Anything new that the table reads must be added to this
    // test.
    if (!memo.known || memo.content != content || memo.stamp != stamp) {
        memo.entries = firm_gain_table(db, game.state());
        memo.content = content;
        memo.stamp = stamp;
        memo.known = true;
    }
    double sum = 0.0;
    // The mode is matched here and not when the table is built, so one table answers all modes and
    // rewards.
    for (const GainMemo::Entry &e : memo.entries)
        if (e.buff == buff && (e.mode == "all" || (!mode.empty() && e.mode == mode)))
            sum += e.percent;
    return sum / 100.0;
}

Bonuses bonuses(const ContentDB *db, const Dict &state, int64_t now) {
    Bonuses b;
    if (!state.contains(KEY))
        return b;
    if (const LevelRow *row = level_row(db, level(db, state, now))) {
        b.atk = row->atk;
        b.hp = row->hp;
        b.heal = row->heal;
    }
    // Position e belongs to ELEMENTS[e]. Signs of the same element add up: two fire signs with
    // amplify 2 and 3 give one fire entry of 5. Elements without any amplify are left out.
    std::array<int64_t, 4> amp{};
    for (const Sign &s : doc(db).signs) {
        const Completion c = completion(db, state, s.index);
        b.promotion += c.promotion;
        for (size_t e = 0; e < ELEMENTS.size(); ++e)
            if (ELEMENTS[e] == c.element)
                amp[e] += c.amplify;
    }
    for (size_t e = 0; e < ELEMENTS.size(); ++e)
        if (amp[e] > 0)
            b.amplify.emplace_back(std::string(ELEMENTS[e]), amp[e]);
    return b;
}

Dict bonuses_record(const Bonuses &b) {
    Dict amplify;
    for (const auto &[element, value] : b.amplify)
        amplify[element] = value;
    return Dict{
        {"atk", b.atk}, {"hp", b.hp}, {"heal", b.heal}, {"promotion", b.promotion}, {"amplify", amplify}};
}

Dict craft(GameState &game, std::string_view id) {
    if (const std::string why = craft_block(game, id); !why.empty())
        return game.result(false, why);
    const ContentDB *db = game.data().get();
    const int64_t t_now = memory_tree::now(game);
    const Star &s = *star(db, id);
    // Worked out before anything is paid or queued, from the same state and second that
    // `craft_block` judged.
    const int64_t seconds = craft_seconds(db, game.state(), t_now, id);
    // Taken before the costs below leave the live state, so it still holds the wallets and mantle
    // copies as they were.
    Dict snapshot = game.path_transaction_snapshot();
    // Other elements' forges that are due are delivered in this copy too and are saved by the same
    // commit.
    Dict record = settled(db, game.state(), t_now);
    for (const auto &[key, amount] : s.cost) {
        // A cost of 0 is skipped so that it neither creates an empty wallet entry nor touches
        // mantle copies.
        if (amount <= 0)
            continue;
        if (key.starts_with(MANTLE_COST)) {
            seal_mantles::remove_copies(game.state(), firm_mantle_id(game, key), amount);
        } else {
            Dict &wallets = json::rec_mut(game.state(), "wallets");
            // The subtraction cannot go below 0, because `craft_block` has already compared this
            // amount with the same balance.
            wallets[key] = std::max<int64_t>(0, json::whole(wallets, key)) - amount;
        }
    }
    record["work"].as_object()[s.element] = Dict{{"star", s.id}, {"until", t_now + seconds}};
    return firm_commit(game, std::move(snapshot), std::move(record), Dict{{"seconds", seconds}});
}

Dict speed_up(GameState &game, std::string_view element, std::string_view kind) {
    const ContentDB *db = game.data().get();
    const Firmament &f = doc(db);
    const int64_t t_now = memory_tree::now(game);
    // Settling first means that a forge already due is no longer in `work`, so no diamonds or
    // daily use are spent on it.
    Dict record = settled(db, game.state(), t_now);
    Value *w = record["work"].as_object().if_contains(element);
    if (!w || !w->is_object())
        return game.result(false, "Nothing is forging there.");
    if (firm_daily(f, kind) - firm_used_today(record, kind, t_now) <= 0)
        return game.result(false, "No speed-ups left today.");
    const bool ad = kind == "ads";
    const int64_t price = ad ? 0 : f.premium_cost;
    const int64_t minutes = ad ? f.ad_minutes : f.premium_minutes;
    const int64_t diamonds = std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), "diamond"));
    // Refusals end here; nothing in the live state has changed up to this point.
    if (price > diamonds)
        return game.result(false, "Not enough Diamond.");

    Dict snapshot = game.path_transaction_snapshot();
    const char *counter = ad ? "ads" : "paid";
    const int64_t used = firm_used_today(record, kind, t_now);
    // Writing today's day together with the count also drops an older day's uses. The count stops
    // at the daily number, the highest that `valid` accepts.
    record[counter] = Dict{{"day", firm_today(t_now)}, {"used", std::min(firm_daily(f, kind), used + 1)}};
    Dict &forge = w->as_object();
    // A speed-up may move the end into the past: with 600 seconds left, 30 minutes put it 1200
    // seconds before now. This must come before the delivery, which then finishes the forge at
    // once and erases the entry that `forge` refers to.
    forge["until"] = std::max(FIRM_UNTIL_LOW, json::saturate_int64(json::num(forge, "until")) - minutes * 60);
    firm_deliver(f, record, t_now);
    if (price > 0)
        json::rec_mut(game.state(), "wallets")["diamond"] = diamonds - price;
    if (ad)
        ad_items::count_watch(game);
    Dict result = firm_commit(game, std::move(snapshot), std::move(record), Dict{{"minutes", minutes}});
    // Diamonds are reported as spent only after the commit succeeded, and an ad speed-up reports
    // none.
    if (json::flag(result, "ok") && price > 0)
        game.analytics().spend("diamond", price, "constellation");
    return result;
}

Dict engrave(GameState &game, int64_t node_index, std::string_view star_id) {
    const ContentDB *db = game.data().get();
    const int64_t t_now = memory_tree::now(game);
    if (!node(db, node_index) || !star(db, star_id))
        return game.result(false, UNKNOWN);
    // The sign must be open to engrave, while `remove` has no such test and always lets a star be
    // taken back.
    if (!sign_open(db, game.state(), t_now, sign_of(node_index)))
        return game.result(false, "This sign is still dark.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = settled(db, game.state(), t_now);
    Dict &stock = record["stock"].as_object();
    const std::string id(star_id);
    // Counted on the settled copy, so a star whose forge has just ended can be engraved without
    // collecting it first.
    const int64_t held = firm_bounded(json::whole(stock, id), STOCK_LIMIT);
    if (held <= 0)
        return game.result(false, "No such star in hand.");
    Dict &slots = record["slots"].as_object();
    const std::string key = std::to_string(node_index);
    const std::string old = json::text(slots, key);
    // Refused before the stock is edited. It also ensures that the two stock changes below concern
    // different stars, so writing `held - 1` cannot undo the returned star.
    if (old == id)
        return game.result(false, "Already engraved.");
    // The replaced star goes back to stock, up to STOCK_LIMIT. Engraving only moves stars between
    // stock and slots and leaves the forged count alone, so the level does not change.
    if (!old.empty())
        stock[old] = std::min(STOCK_LIMIT, firm_bounded(json::whole(stock, old), STOCK_LIMIT) + 1);
    stock[id] = held - 1;
    slots[key] = id;
    return firm_commit(game, std::move(snapshot), std::move(record),
                       Dict{{"energy", energy_of(db, node_index, star_id)}});
}

Dict remove(GameState &game, int64_t node_index) {
    const ContentDB *db = game.data().get();
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = settled(db, game.state(), memory_tree::now(game));
    Dict &slots = record["slots"].as_object();
    const std::string key = std::to_string(node_index);
    const std::string old = json::text(slots, key);
    if (old.empty())
        return game.result(false, "Nothing is engraved there.");
    // An empty slot is stored as a missing key, never as an empty name: `gain` counts any key
    // present in the slots.
    slots.erase(key);
    Dict &stock = record["stock"].as_object();
    stock[old] = std::min(STOCK_LIMIT, firm_bounded(json::whole(stock, old), STOCK_LIMIT) + 1);
    return firm_commit(game, std::move(snapshot), std::move(record), {});
}

void collect(GameState &game) {
    // A player without a record is left without one, so collecting never starts the feature by
    // itself.
    const Value *v = game.state().if_contains(KEY);
    if (!v || !v->is_object())
        return;
    Dict record = firm_working_copy(game.state());
    // Commits only when a forge was due, so calling this often does not write an unchanged record.
    if (!firm_deliver(doc(game), record, memory_tree::now(game)))
        return;
    Dict snapshot = game.path_transaction_snapshot();
    firm_commit(game, std::move(snapshot), std::move(record), {});
}

void apply_to_stats(HeroStats &stats, const ContentDB *db, const Dict &state, int64_t now) {
    if (!state.contains(KEY))
        return;
    const Bonuses b = bonuses(db, state, now);
    // Promotion multiplies on top of the level bonus. An attack of 1000 with 20 percent attack and
    // promotion 10 becomes 1000 * 1.2 * 1.1 = 1320. Regeneration gets the heal bonus but no
    // promotion.
    const double p = 1.0 + double(b.promotion) / 100.0;
    // NaN is tested apart because `std::clamp` would let it through, and it would then spread into
    // every later stat.
    auto bounded = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, GameState::GOLD_CAP); };
    stats.attack = bounded(stats.attack * (1.0 + b.atk / 100.0) * p);
    stats.health = bounded(stats.health * (1.0 + b.hp / 100.0) * p);
    stats.inscription_hp_regen *= 1.0 + b.heal / 100.0;
    // Added, not multiplied, because `gain` already returns a fraction; nodes of mode "all" are
    // included.
    stats.inscription_gold += gain(db, state, "stage", "gold");
    stats.inscription_xp += gain(db, state, "stage", "xp");
    stats.constellation = bonuses_record(b);
}

void apply_amplify(HeroStats &stats, const ContentDB *db, const Dict &state, int64_t now) {
    if (!state.contains(KEY))
        return;
    // Amplify values are percents while the stat fields are fractions, so 15 adds 0.15 to the
    // field of that element.
    for (const auto &[element, value] : bonuses(db, state, now).amplify)
        for (const auto &[name, field] : ELEMENT_FRACTIONS)
            if (name == element)
                stats.orb_amplify.*field += double(value) / 100.0;
}

bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &r) {
        if (!whole_in(r.if_contains("version"), 1.0, 1.0))
            return fail(check, KEY, "version must be 1");
        if (!whole_in(r.if_contains("revision"), 0.0, double(FIRM_REVISION_LIMIT)))
            return fail(check, KEY, "revision must be a whole number of 0 or more");
        // The lines below read these fields with `at` and `get_object`, which throw on a missing
        // field or another type, so this loop has to come first.
        for (const char *key : {"crafted", "stock", "work", "slots", "ads", "paid"})
            if (!is_record(r.if_contains(key)))
                return fail(check, KEY, fill("%s must be a record", {std::string(key)}));
        const Firmament &f = doc(check.data);
        // Without loaded content the element test is skipped and the daily limit falls back to
        // 1000, the most the content may set. A star the content does not know is judged only by
        // the general limits.
        const bool known = f.loaded;
        const Dict &work = r.at("work").get_object();
        for (const auto &kv : work) {
            if (!firm_known_element(kv.key()))
                return fail(check, KEY, "work keys must be elements");
            const Dict *w = kv.value().if_object();
            // Exactly two fields are allowed, so adding one to the entry that `craft` writes needs
            // a change here as well.
            if (!w || w->size() != 2 || !is_text(w->if_contains("star")) ||
                !whole_in(w->if_contains("until"), double(FIRM_UNTIL_LOW), double(FIRM_UNTIL_HIGH)))
                return fail(check, KEY, "work must hold a star and an until second");
            const Star *s = star(check.data, json::text(*w, "star"));
            if (known && s && s->element != kv.key())
                return fail(check, KEY, "a forging star must be of its nebula's element");
        }
        // Counts each star's engraved and stocked copies together, to compare them with the number
        // forged.
        std::map<std::string, int64_t> placed;
        for (const auto &kv : r.at("slots").get_object()) {
            if (firm_node_key(kv.key()) < 0)
                return fail(check, KEY, "slots keys must be node numbers");
            if (!is_text(&kv.value()))
                return fail(check, KEY, "slots must name stars");
            ++placed[std::string(kv.value().get_string())];
        }
        for (const auto &kv : r.at("crafted").get_object()) {
            const Star *s = star(check.data, kv.key());
            int64_t hi = s ? s->max : FIRM_COUNT_LIMIT;
            // While a star is being forged its count must leave room for the one to come: with a
            // limit of 5, at most 4 may be made. The entries were shown to be records in the loop
            // above, so they can be read directly here.
            for (const auto &w : work)
                if (s && json::text(w.value().get_object(), "star") == s->id)
                    hi = s->max - 1;
            if (!whole_in(&kv.value(), 0.0, double(hi)))
                return fail(check, KEY, "crafted counts must lie within the star's limit");
        }
        for (const auto &kv : r.at("stock").get_object()) {
            if (!whole_in(&kv.value(), 0.0, double(STOCK_LIMIT)))
                return fail(check, KEY, "stock counts must be whole numbers from 0 to 1000");
            placed[std::string(kv.key())] += json::whole(kv.value());
        }
        const Dict &made = r.at("crafted").get_object();
        // With 3 forged, 2 in stock and 1 engraved pass, while 2 in stock and 2 engraved fail. A
        // star held but absent from `crafted` fails too. Operations that move stars must keep this
        // rule, or the save is refused.
        for (const auto &[id, count] : placed)
            if (count > json::whole(made, id))
                return fail(check, KEY, "more stars are held than were forged");
        for (const char *kind : {"ads", "paid"}) {
            const Dict &c = r.at(kind).get_object();
            const int64_t daily = known ? firm_daily(f, kind) : 1000;
            if (!whole_in(c.if_contains("day"), -1.0, double(FIRM_DAY_LIMIT)) ||
                !whole_in(c.if_contains("used"), 0.0, double(daily)))
                return fail(check, KEY,
                            fill("%s must hold a day and the uses of that day", {std::string(kind)}));
        }
        return true;
    });
}

// Kept apart from the amplify step below so that the caller can place each one where it belongs in
// the stat calculation; neither checks whether it has already run, so a second call on the same
// stats would apply the bonus twice.
void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.data().get(), game.state(), memory_tree::now(game));
}

void apply_amplify_to_hero(GameState &game, HeroStats &stats) {
    apply_amplify(stats, game.data().get(), game.state(), memory_tree::now(game));
}

} // namespace constellation

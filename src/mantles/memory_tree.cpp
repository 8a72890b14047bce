/*
 * Grows a tree of nodes one growth at a time, paid with essence recounted from the first-cleared
 * stages, and turns the raised nodes into percent bonuses on the hero's stats. `load` reads and
 * checks the content. `read` folds the saved record and a growth already due into one `Reading`,
 * on which the open nodes, the next breakthrough and the bonuses rest. The operations edit a
 * working copy, deliver a due growth into it first and save it through `tree_commit`. A loaded
 * save is brought within the content by `repair_read` before `valid` judges it.
 */
#include "mantles/memory_tree.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/combat_state.h"
#include "game/content_cache.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "growth/record_commit.h"
#include "mantles/seal_mantles.h"
#include "shop/ad_items.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace memory_tree {

namespace {

constexpr int64_t TREE_REVISION_LIMIT = 1'000'000'000'000;
// Caps both the essence earned and the essence spent. It is far enough below the int64 limit that
// one more stage's payout can be added before the cap is applied.
constexpr int64_t TREE_SPENT_LIMIT = 1'000'000'000'000'000;
constexpr int64_t TREE_LEVEL_LIMIT = 1'000'000;
constexpr int64_t TREE_COUNT_LIMIT = 1'000'000'000;

// A list of whole numbers at `key`; a present wrong value is an error.
void tree_whole_list(const content_error::Fields &f, std::string_view key, std::vector<int64_t> &out,
                     bool required) {
    const List *v = f.list(key, required);
    if (!v)
        return;
    for (const Value &item : *v) {
        // The range is tested while the number is still a double, because casting one that does
        // not fit into int64 is undefined. One bad item empties the whole list, so callers never
        // work with half of it.
        const std::optional<double> n = json::finite_of(&item);
        if (!n || *n != std::floor(*n) || std::fabs(*n) > double(TREE_COUNT_LIMIT)) {
            f.fail(key, "not a list of whole numbers");
            out.clear();
            return;
        }
        out.push_back(int64_t(*n));
    }
}

void tree_real_list(const content_error::Fields &f, std::string_view key, std::vector<double> &out) {
    const List *v = f.list(key);
    if (!v)
        return;
    for (const Value &item : *v) {
        const std::optional<double> n = json::finite_of(&item);
        if (!n || *n < 0.0 || *n > 1e6) {
            f.fail(key, "not a list of numbers from 0 to 1000000");
            out.clear();
            return;
        }
        out.push_back(*n);
    }
}

const Dict &tree_record(const Dict &state) {
    return json::rec(state, KEY);
}

// A saved node key: a node number written as plain decimal text; 0 for anything else.
int64_t node_key(std::string_view key) {
    // At most ten digits keep `stoll` within range. Refusing a leading zero gives each node a
    // single spelling, so "7" and "07" cannot both stand for node 7, and it leaves 0 free to mean
    // "not a key".
    const bool decimal = !key.empty() && key.size() <= 10 && key[0] != '0' &&
                         key.find_first_not_of("0123456789") == std::string_view::npos;
    return decimal ? std::stoll(std::string(key)) : 0;
}

int64_t tree_bounded(int64_t v, int64_t hi) {
    return std::clamp<int64_t>(v, 0, hi);
}

// The saved level of node `n`, within its bounds; unknown keys are never asked for.
int64_t tree_saved_level(const Dict &nodes, const Node &n) {
    // A node without an entry is at level 0, and a saved level above the node's max reads as the
    // max.
    const Value *v = nodes.if_contains(std::to_string(n.index));
    return v ? tree_bounded(json::whole(*v), n.max) : 0;
}

// The single growth slot of the record. `index` is a node number or `BREAK_WORK`, `until` the
// server second at which it ends; both mean something only while `set` is true.
struct TreeWork {
    bool set = false;
    int64_t index = 0;
    int64_t until = 0;
};

TreeWork tree_work(const Dict &record) {
    const Dict &w = json::rec(record, "work");
    TreeWork out;
    // A record with only one of the two fields counts as no growth at all.
    if (!w.contains("index") || !w.contains("until"))
        return out;
    out.set = true;
    out.index = json::whole(w, "index");
    // The end may be saved as any number, not just a whole one, so it is read as a double and
    // saturated into int64.
    out.until = json::saturate_int64(json::num(w, "until"));
    return out;
}

bool tree_work_done(const TreeWork &w, int64_t now) {
    // The end second itself already counts as finished.
    return w.set && w.until <= now;
}

// Writes a finished growth into `record`; true when there was one.
bool tree_deliver(const Tree &t, Dict &record, int64_t now) {
    // Raises the node or the break count by one, capped at its maximum, then empties the slot. A
    // growth naming a node the content does not have raises nothing but still frees the slot, so
    // it cannot block the tree for good.
    const TreeWork w = tree_work(record);
    if (!tree_work_done(w, now))
        return false;
    if (w.index == BREAK_WORK) {
        record["breaks"] = std::min(BREAKS_MAX, tree_bounded(json::whole(record, "breaks"), BREAKS_MAX) + 1);
    } else if (w.index >= 1 && w.index <= int64_t(t.nodes.size())) {
        const Node &n = t.nodes[size_t(w.index - 1)];
        Dict &nodes = json::rec_mut(record, "nodes");
        nodes[std::to_string(n.index)] = std::min(n.max, tree_saved_level(nodes, n) + 1);
    }
    // Emptying the slot is what keeps the same growth from being delivered twice.
    record["work"] = Dict{};
    return true;
}

// The record as operations edit it: every field present.
Dict tree_working_copy(const Dict &state) {
    // Fills gaps from `empty()` and replaces a "nodes", "work" or "ads" that is not a record. The
    // operations call `as_object` on these fields without asking again, so they must start from
    // this copy and not from the saved record.
    Dict record = view(state);
    const Dict fresh = empty();
    for (const auto &kv : fresh)
        if (!record.contains(kv.key()))
            record[kv.key()] = kv.value();
    for (const char *key : {"nodes", "work", "ads"})
        if (!record.at(key).is_object())
            record[key] = fresh.at(key);
    return record;
}

// The shared way out of the operations and `collect`: it fixes the key, the revision limit and the
// message for a failed save. Callers take the snapshot before handing over the changed record.
Dict tree_commit(GameState &game, Dict snapshot, Dict record, std::string_view message) {
    return record_commit::commit(game, std::move(snapshot), KEY, std::move(record), TREE_REVISION_LIMIT,
                                 UNSAVED, message);
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    // Problems are gathered in `errors` instead of stopping at the first, so the checks below must
    // cope with values that have already failed.
    return content_error::load_into<Tree>(
        files, PATH, errors,
        [&](const content_error::Fields &top, Tree &content) {
            top.whole("unlock_awakening", content.unlock_awakening, 0, TREE_LEVEL_LIMIT, true);
            top.whole("ad_daily", content.ad_daily, 0, 1000, true);
            top.whole("ad_minutes", content.ad_minutes, 0, 100'000, true);
            top.whole("ad_cooldown_minutes", content.ad_cooldown_minutes, 0, 100'000, true);
            tree_whole_list(top, "essence", content.essence, true);
            // `earned` falls back to the last region's entry, so the list needs at least one.
            if (top.row.contains("essence") && content.essence.empty())
                top.fail("essence", "needs at least one region");
            // `tree_whole_list` lets negative numbers through, so the lower bound is checked here.
            // Clearing the list makes `earned` answer 0.
            for (int64_t e : content.essence)
                if (e < 0 || e > TREE_COUNT_LIMIT) {
                    top.fail("essence", "not a list of whole numbers from 0 to 1000000000");
                    content.essence.clear();
                    break;
                }
            if (const Value *f = top.present("essence_factor", true)) {
                if (!f->is_object()) {
                    top.fail("essence_factor", "not a record");
                } else {
                    const content_error::Fields factors{PATH, f->get_object(), "essence_factor.", errors};
                    for (const auto &kv : f->get_object()) {
                        const std::string key(kv.key());
                        int place = -1;
                        // The key must match the plain spelling of a place exactly: "7" is taken,
                        // "07" is refused. A place the content leaves out keeps the default of
                        // `Tree`.
                        for (int p = 0; p < PLACES; ++p)
                            if (key == std::to_string(p))
                                place = p;
                        if (place < 0) {
                            factors.fail(key, "not a place from 0 to 19");
                            continue;
                        }
                        factors.whole(key, content.essence_factor[size_t(place)], 0, TREE_LEVEL_LIMIT, true);
                    }
                }
            }

            // `next_break` takes the first row of a grade, so a second breakthrough row with the
            // same grade could never be reached.
            std::set<int64_t> grades;
            top.each_record("levels", true, [&](size_t, const content_error::Fields &f) {
                LevelRow r;
                f.whole("level", r.level, 0, TREE_LEVEL_LIMIT, true);
                f.whole("grade", r.grade, 0, BREAKS_MAX, true);
                f.whole("need_nodes", r.need_nodes, 0, TREE_COUNT_LIMIT, true);
                f.whole("minutes", r.minutes, 0, 1'000'000, false);
                tree_whole_list(f, "types", r.types, true);
                tree_real_list(f, "values", r.values);
                // Type 100 or 101 is what sets a breakthrough row apart from a plain level row;
                // the two kinds are read differently by `read` and `bonuses`.
                r.breakthrough = std::any_of(r.types.begin(), r.types.end(),
                                             [](int64_t t) { return t == 100 || t == 101; });
                if (r.breakthrough) {
                    // `next_break` looks for the grade one above the breaks done, which is at
                    // least 1, so a breakthrough of grade 0 would never come up.
                    if (r.grade < 1)
                        f.fail("grade", "a breakthrough row needs a grade from 1 to 5");
                    else if (!grades.insert(r.grade).second)
                        f.fail("grade", "another breakthrough row has this grade");
                }
                content.levels.push_back(std::move(r));
            });

            const List *nodes = top.each_record("nodes", true, [&](size_t i, const content_error::Fields &f) {
                Node n;
                if (f.whole("index", n.index, 0, TREE_COUNT_LIMIT, true) && n.index != int64_t(i) + 1)
                    f.fail("index", fill("must be its position %d", {int64_t(i) + 1}));
                // Set even after an error. Lookups throughout use `nodes[index - 1]`, so index and
                // position must agree.
                n.index = int64_t(i) + 1;
                f.whole("main", n.main, 0, TREE_LEVEL_LIMIT, true);
                f.whole("number", n.number, 0, TREE_LEVEL_LIMIT, true);
                tree_whole_list(f, "need", n.need, false);
                f.whole("tree_level", n.tree_level, 0, TREE_LEVEL_LIMIT, false);
                f.whole("max", n.max, 1, TREE_LEVEL_LIMIT, false);
                f.whole("cost", n.cost, 0, TREE_COUNT_LIMIT, true);
                // `upgrade` raises a node at once when its minutes are 0 or -1.
                f.whole("minutes", n.minutes, -1, 1'000'000, false);
                // The range matches the codes `buff_name` knows; a new code has to be added there
                // and in `bonuses` as well.
                f.whole("buff", n.buff, 4, 9, true);
                f.real("value", n.value, 0.0, 1e6, false);
                f.whole("mode", n.mode, 0, 1000, false);
                f.flag("reward_node", n.reward_node);
                content.nodes.push_back(std::move(n));
            });
            if (nodes) {
                // Every need names a node of the same group.
                for (const Node &n : content.nodes)
                    for (int64_t number : n.need)
                        if (std::none_of(content.nodes.begin(), content.nodes.end(), [&](const Node &o) {
                                return o.main == n.main && o.number == number && o.index != n.index;
                            }))
                            errors.push_back(
                                content_error::line(PATH, fill("nodes[%d].need", {n.index - 1}),
                                                    fill("no node %d in group %d", {number, n.main})));
            }
        },
        true);
}

std::string_view buff_name(int64_t code) {
    switch (code) {
    case 4:
        return "gold";
    case 5:
        return "xp";
    case 6:
        return "ember";
    case 7:
        return "attack";
    case 8:
        return "health";
    case 9:
        return "recovery";
    default:
        return "";
    }
}

int64_t now(const GameState &game) {
    return server_time::second(game);
}

// Rounds down for negative seconds too, where plain division rounds toward zero. Second -1 gives
// -((1 + 86399) / 86400) = -1, so it does not share day 0 with second 0.
int64_t day_of(int64_t second) {
    return second >= 0 ? second / 86'400 : -((-second + 86'399) / 86'400);
}

// The day of -1 matches no day from 0 on, so the first speed-up starts a fresh daily count.
Dict empty() {
    return Dict{{"version", 1},
                {"revision", 0},
                {"spent", 0},
                {"nodes", Dict{}},
                {"breaks", 0},
                {"work", Dict{}},
                {"ads", Dict{{"day", -1}, {"used", 0}, {"last", 0}}}};
}

// Returns a copy, so edits to it do not reach the state until they are committed.
Dict view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : empty();
}

// Node numbers start at 1. The direct lookup works because `load` forces each index to its
// position plus one.
const Node *node(const ContentDB *db, int64_t index) {
    const Tree &t = doc(db);
    if (index < 1 || index > int64_t(t.nodes.size()))
        return nullptr;
    return &t.nodes[size_t(index - 1)];
}

bool unlocked(const ContentDB *db, const Dict &state) {
    const Tree &t = doc(db);
    return t.loaded && SealMantles::awakening(state) >= t.unlock_awakening;
}

// Recounts the total from the list of first clears; only the spent amount is saved. Each stage
// pays its region's essence times the factor of its place in the run of 20. Stage 45 has place 44
// % 20 = 4 and lies in block 44 / 20 = 2, the third region unless its region's id says otherwise.
int64_t earned(const ContentDB *db, const Dict &state) {
    const Tree &t = doc(db);
    if (!t.loaded || t.essence.empty() || !db)
        return 0;
    int64_t sum = 0;
    // Every run of 20 stages is one region: its region is asked for once per run.
    int64_t block = -1, block_region = 0;
    for (const Value &v : json::list(state, "first_clears")) {
        const int64_t n = json::whole(v);
        // Bad entries are skipped rather than failing the count. The upper bound also keeps the
        // cast to int below within range.
        if (n < 1 || n > TREE_COUNT_LIMIT)
            continue;
        const int64_t place = (n - 1) % PLACES;
        // An unsorted list still gives the right sum; it only asks for the region more often.
        if ((n - 1) / PLACES != block) {
            block = (n - 1) / PLACES;
            // Stands when the region's id does not end in a usable number.
            block_region = block;
            // The region the stage's record names, found without making the record.
            const std::string id = json::text(db->region_for_stage(int(n)), "id");
            // Finds the last character that is not a digit; what follows is the region's number,
            // counted from 1. An id ending in "_3" gives 2. The length test allows at most nine
            // digits, and an id made only of digits keeps the block.
            const size_t digits = id.find_last_not_of("0123456789");
            if (digits != std::string::npos && digits + 1 < id.size() && id.size() - digits <= 10)
                block_region = std::max<int64_t>(0, std::stoll(id.substr(digits + 1)) - 1);
        }
        const int64_t region = block_region;
        const int64_t factor = t.essence_factor[size_t(place)];
        if (factor < 0)
            continue;
        // Regions past the end of the list pay as the last one does. A single product is at most
        // 1e9 * 1e6 = 1e15, so capping after each addition keeps the sum far from overflow.
        sum += t.essence[size_t(std::min<int64_t>(region, int64_t(t.essence.size()) - 1))] * factor;
        sum = std::min(sum, TREE_SPENT_LIMIT);
    }
    return sum;
}

// Recounts only when the content document or the stamp of "first_clears" has changed, since
// walking the whole list on each question would be wasteful. If `earned` ever comes to depend on
// another part of the state, that part's stamp must join the test.
int64_t earned(const GameState &game) {
    MemoryTreeMemo &memo = game.part<MemoryTreeMemo>();
    const void *content = game.data() ? game.data()->document(CONTENT) : nullptr;
    const uint64_t stamp = game.state().stamp("first_clears");
    if (!memo.known || memo.content != content || memo.stamp != stamp) {
        memo.earned = earned(game.data().get(), game.state());
        memo.content = content;
        memo.stamp = stamp;
        memo.known = true;
    }
    return memo.earned;
}

int64_t essence(const GameState &game) {
    // The balance is derived, not saved: earned less spent, and 0 if a save holds more spent than
    // earned.
    const int64_t spent = tree_bounded(json::whole(tree_record(game.state()), "spent"), TREE_SPENT_LIMIT);
    return std::max<int64_t>(0, earned(game) - spent);
}

// Reads without writing. A growth whose end has passed is counted as if delivered, so displays and
// bonuses are right before `collect` saves it.
Reading read(const ContentDB *db, const Dict &state, int64_t now) {
    const Tree &t = doc(db);
    Reading r;
    r.levels.assign(t.nodes.size(), 0);
    const Dict &record = tree_record(state);
    const Dict &nodes = json::rec(record, "nodes");
    for (const Node &n : t.nodes)
        r.levels[size_t(n.index - 1)] = tree_saved_level(nodes, n);
    r.breaks = tree_bounded(json::whole(record, "breaks"), BREAKS_MAX);
    const TreeWork w = tree_work(record);
    // `growing` stays true for a finished growth until it is written; `finished` tells the two
    // cases apart.
    r.growing = w.set;
    r.work_index = w.index;
    r.until = w.until;
    r.finished = tree_work_done(w, now);
    if (r.finished) {
        if (w.index == BREAK_WORK)
            r.breaks = std::min(BREAKS_MAX, r.breaks + 1);
        else if (w.index >= 1 && w.index <= int64_t(t.nodes.size()))
            ++r.levels[size_t(w.index - 1)];
    }
    for (int64_t level : r.levels)
        r.total_nodes += level;
    // The level is the highest among plain rows whose node total and break grade are both met,
    // whatever the order of the rows. With enough nodes for a row of grade 2 but only one break
    // done, that row does not count.
    for (const LevelRow &row : t.levels)
        if (!row.breakthrough && row.need_nodes <= r.total_nodes && row.grade <= r.breaks)
            r.tree_level = std::max(r.tree_level, row.level);
    return r;
}

// Lists raised nodes only, under the same text keys as the save.
Dict levels(const ContentDB *db, const Dict &state, int64_t now) {
    const Reading r = read(db, state, now);
    Dict out;
    for (size_t i = 0; i < r.levels.size(); ++i)
        if (r.levels[i] > 0)
            out[std::to_string(i + 1)] = r.levels[i];
    return out;
}

int64_t breaks(const ContentDB *db, const Dict &state, int64_t now) {
    return read(db, state, now).breaks;
}

int64_t total_nodes(const ContentDB *db, const Dict &state, int64_t now) {
    return read(db, state, now).total_nodes;
}

int64_t tree_level(const ContentDB *db, const Dict &state, int64_t now) {
    return read(db, state, now).tree_level;
}

// Null once the last grade is done, or when the content has no row for the next one.
const LevelRow *next_break(const ContentDB *db, const Reading &reading) {
    for (const LevelRow &row : doc(db).levels)
        if (row.breakthrough && row.grade == reading.breaks + 1)
            return &row;
    return nullptr;
}

// A node is open when the tree level reaches its own and each node it needs has at least level 1;
// full levels are not required. Nodes at their max stay in the list, and `upgrade` refuses those
// itself.
std::vector<int64_t> open_nodes(const ContentDB *db, const Reading &reading) {
    const Tree &t = doc(db);
    std::vector<int64_t> out;
    for (const Node &n : t.nodes) {
        if (n.tree_level > reading.tree_level)
            continue;
        bool ready = true;
        for (int64_t number : n.need)
            for (const Node &o : t.nodes)
                if (o.main == n.main && o.number == number && reading.levels[size_t(o.index - 1)] < 1)
                    ready = false;
        if (ready)
            out.push_back(n.index);
    }
    return out;
}

// The sums are in percent, and all stay at their defaults while the tree is locked. `dungeon` lets
// in nodes that have a mode other than 0.
Bonuses bonuses(const ContentDB *db, const Dict &state, int64_t now, bool dungeon) {
    Bonuses b;
    if (!unlocked(db, state))
        return b;
    const Tree &t = doc(db);
    const Reading r = read(db, state, now);
    for (const LevelRow &row : t.levels) {
        if (row.grade > r.breaks)
            continue;
        if (row.breakthrough) {
            // Breakthroughs do not add up: only the largest value among those done counts.
            if (!row.values.empty())
                b.promotion = std::max(b.promotion, row.values[0]);
        } else if (row.level <= r.tree_level) {
            // The row's values are attack, health and recovery in that order, and shorter lists
            // are allowed. Rows add up, so a tree at level 3 receives the values of its level 3
            // row and of the plain rows below it.
            double *into[] = {&b.attack, &b.health, &b.recovery};
            for (size_t i = 0; i < 3 && i < row.values.size(); ++i)
                *into[i] += row.values[i];
        }
    }
    for (const Node &n : t.nodes) {
        const int64_t level = r.levels[size_t(n.index - 1)];
        // Reward nodes count toward the tree's node total but give no bonus here.
        if (level < 1 || n.reward_node || (n.mode != 0 && !dungeon))
            continue;
        const std::string_view name = buff_name(n.buff);
        double *into = name == "gold"       ? &b.gold
                       : name == "xp"       ? &b.xp
                       : name == "ember"    ? &b.ember
                       : name == "attack"   ? &b.attack
                       : name == "health"   ? &b.health
                       : name == "recovery" ? &b.recovery
                                            : nullptr;
        // The value is per level: 2.5 at level 4 adds 10 percent.
        if (into)
            *into += n.value * double(level);
    }
    return b;
}

Dict bonuses_record(const Bonuses &b) {
    return Dict{{"attack", b.attack},       {"health", b.health}, {"recovery", b.recovery},
                {"promotion", b.promotion}, {"gold", b.gold},     {"xp", b.xp},
                {"ember", b.ember}};
}

Dict upgrade(GameState &game, int64_t index) {
    const ContentDB *db = game.data().get();
    if (!unlocked(db, game.state()))
        return game.result(false, LOCKED);
    const int64_t t_now = now(game);
    const Node *n = node(db, index);
    // Judged on a reading that already counts a finished growth, so a node opened by it can be
    // raised without a `collect` in between.
    const std::vector<int64_t> open = open_nodes(db, read(db, game.state(), t_now));
    if (!n || std::find(open.begin(), open.end(), index) == open.end())
        return game.result(false, "This memory is still sealed.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = tree_working_copy(game.state());
    // Frees the slot if the growth is due. Should a later check refuse, this delivery is dropped
    // with the copy, which loses nothing because reads go on counting it.
    tree_deliver(doc(db), record, t_now);
    // Applies to nodes without a growing time as well: nothing can be raised while a growth runs.
    if (tree_work(record).set)
        return game.result(false, "Another memory is still growing.");
    const int64_t level = tree_saved_level(record.at("nodes").as_object(), *n);
    if (level >= n->max)
        return game.result(false, "This memory is complete.");
    const int64_t spent = tree_bounded(json::whole(record, "spent"), TREE_SPENT_LIMIT);
    if (std::max<int64_t>(0, earned(game) - spent) < n->cost)
        return game.result(false, "Not enough Memory Essence.");

    // The cost is booked when the growth starts, not when it ends, so the essence cannot be used
    // twice meanwhile.
    record["spent"] = spent + n->cost;
    const bool timed = n->minutes > 0;
    // A timed node keeps its level until delivery; 120 minutes put the end 7200 seconds from now.
    // An untimed one rises in this same save.
    if (timed)
        record["work"] = Dict{{"index", n->index}, {"until", t_now + n->minutes * 60}};
    else
        record["nodes"].as_object()[std::to_string(n->index)] = std::min(n->max, level + 1);
    return tree_commit(game, std::move(snapshot), std::move(record),
                       timed ? "Memory grows." : "Memory restored.");
}

// Costs no essence, only time. It shares the single slot with node growths, and the grade rises
// when the slot is delivered.
Dict breakthrough(GameState &game) {
    const ContentDB *db = game.data().get();
    const int64_t t_now = now(game);
    const Reading r = read(db, game.state(), t_now);
    const LevelRow *row = next_break(db, r);
    if (!row || !unlocked(db, game.state()))
        return game.result(false, "No breakthrough is waiting.");
    // Both the node total and the tree level are required, each counted with a growth already due.
    if (r.total_nodes < row->need_nodes || r.tree_level < row->level)
        return game.result(false, "Grow more memories first.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = tree_working_copy(game.state());
    tree_deliver(doc(db), record, t_now);
    if (tree_work(record).set)
        return game.result(false, "Another memory is still growing.");

    // A row of 0 minutes ends at the current second, so the next read already counts it as done.
    record["work"] = Dict{{"index", BREAK_WORK}, {"until", t_now + row->minutes * 60}};
    return tree_commit(game, std::move(snapshot), std::move(record), "Breakthrough begins.");
}

Dict ad_speedup(GameState &game) {
    const ContentDB *db = game.data().get();
    const Tree &t = doc(db);
    const int64_t t_now = now(game);
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = tree_working_copy(game.state());
    // Delivering first means an advert is not used up on a growth that has already ended.
    tree_deliver(t, record, t_now);
    TreeWork w = tree_work(record);
    if (!w.set)
        return game.result(false, "Nothing is growing.");
    Dict ads = record["ads"].as_object();
    const int64_t today = day_of(t_now);
    // A new server day clears the count and the time of the last use, so the wait does not carry
    // over from the day before.
    if (json::whole(ads, "day", -1) != today)
        ads = Dict{{"day", today}, {"used", 0}, {"last", 0}};
    const int64_t used = std::max<int64_t>(0, json::whole(ads, "used"));
    if (used >= t.ad_daily)
        return game.result(false, "No speed-ups left today.");
    if (t_now - json::whole(ads, "last") < t.ad_cooldown_minutes * 60)
        return game.result(false, "Wait a moment before the next one.");

    ads["used"] = std::min(t.ad_daily, used + 1);
    ads["last"] = t_now;
    record["ads"] = std::move(ads);
    // The end may land in the past. With 10 minutes left and a speed-up of 30 it lies 20 minutes
    // back; the growth is then finished for reads and is written by the next delivery.
    record["work"].as_object()["until"] = w.until - t.ad_minutes * 60;
    // Counted only after all refusals above, so a refused speed-up is not a watched advert.
    ad_items::count_watch(game);
    return tree_commit(game, std::move(snapshot), std::move(record), fill("-%d min", {t.ad_minutes}));
}

// Answers from the saved record without copying or changing it. A growth past its end has nothing
// left to shorten, so it answers false even before delivery.
bool ad_ready(const ContentDB *db, const Dict &state, int64_t t_now) {
    const Value *v = state.if_contains(KEY);
    if (!v || !v->is_object())
        return false;
    const Dict &record = v->get_object();
    const TreeWork w = tree_work(record);
    if (!w.set || w.until <= t_now)
        return false;
    const Tree &t = doc(db);
    const Dict &ads = json::rec(record, "ads");
    const int64_t used = json::whole(ads, "day", -1) == day_of(t_now) ? json::whole(ads, "used") : 0;
    return used < t.ad_daily && t_now - json::whole(ads, "last") >= t.ad_cooldown_minutes * 60;
}

void collect(GameState &game) {
    const Value *v = game.state().if_contains(KEY);
    if (!v || !v->is_object())
        return;
    const int64_t t_now = now(game);
    Dict record = tree_working_copy(game.state());
    // Leaves before taking a snapshot or saving when nothing is due, which is the usual case for a
    // repeated call.
    if (!tree_deliver(doc(game), record, t_now))
        return;
    Dict snapshot = game.path_transaction_snapshot();
    tree_commit(game, std::move(snapshot), std::move(record), "");
}

void apply_to_stats(HeroStats &stats, const ContentDB *db, const Dict &state, int64_t now, bool dungeon) {
    // The neutral values are set before the lock test, so a locked tree leaves nothing behind from
    // an earlier calculation.
    stats.memory_ember = 1.0;
    stats.memory_tree = Dict{};
    if (!unlocked(db, state))
        return;
    const Bonuses b = bonuses(db, state, now, dungeon);
    const double p = 1.0 + b.promotion / 100.0;
    // NaN is caught first because `clamp` would pass it through.
    auto bounded = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, GameState::GOLD_CAP); };
    // Promotion multiplies on top of the summed percent for attack and health, but not for
    // recovery. Attack 1000 with 10 percent and a promotion of 5 becomes 1000 * 1.10 * 1.05 =
    // 1155.
    stats.attack = bounded(stats.attack * (1.0 + b.attack / 100.0) * p);
    stats.health = bounded(stats.health * (1.0 + b.health / 100.0) * p);
    stats.inscription_hp_regen = bounded(stats.inscription_hp_regen * (1.0 + b.recovery / 100.0));
    // Gold and xp are added as fractions to what the stats already hold, while ember is a factor
    // of its own.
    stats.inscription_gold += b.gold / 100.0;
    stats.inscription_xp += b.xp / 100.0;
    stats.memory_ember = 1.0 + b.ember / 100.0;
    stats.memory_tree = bonuses_record(b);
}

// Checks in two passes and stops at the first failure: the shape and fixed bounds first, then the
// limits of the content if it is loaded. The first pass comes first because the second reads the
// fields without testing their types.
bool valid(const Dict &state, SaveCheck &check) {
    using namespace validator_kit;
    return validator_kit::record_or_absent(state, KEY, check, [&](const Dict &r) {
        if (!whole_in(r.if_contains("version"), 1.0, 1.0))
            return fail(check, KEY, "version must be 1");
        for (const char *key : {"nodes", "work", "ads"})
            if (!is_record(r.if_contains(key)))
                return fail(check, KEY, fill("%s must be a record", {std::string(key)}));
        if (!whole_in(r.if_contains("spent"), 0.0, double(TREE_SPENT_LIMIT)))
            return fail(check, KEY, "spent must be a whole number of 0 or more");
        if (!whole_in(r.if_contains("breaks"), 0.0, double(BREAKS_MAX)))
            return fail(check, KEY, "breaks must be a whole number from 0 to 5");
        if (!absent_or_whole_in(r, "revision", 0.0, double(TREE_REVISION_LIMIT)))
            return fail(check, KEY, "revision must be a whole number of 0 or more");
        const Dict &work = r.at("work").get_object();
        if (!work.empty()) {
            const Value *index = work.if_contains("index");
            // -1 and numbers from 1 up pass, 0 does not. The pointer is followed only after
            // `whole_in` has accepted it.
            const bool index_ok = whole_in(index, -1.0, double(TREE_COUNT_LIMIT)) && json::whole(*index) != 0;
            if (work.size() != 2 || !index_ok || !number_in(work.if_contains("until"), -1e15, 1e15))
                return fail(check, KEY, "work must be empty or hold a node index or -1 and an until second");
        }
        for (const auto &kv : r.at("nodes").get_object()) {
            if (!node_key(kv.key()))
                return fail(check, KEY, "nodes keys must be node numbers");
            if (!whole_in(&kv.value(), 0.0, double(TREE_LEVEL_LIMIT)))
                return fail(check, KEY, "node levels must be whole numbers of 0 or more");
        }
        // Against the content: a read brings a save of other content within it first (`repair_read`).
        if (!check.data || !doc(check.data).loaded)
            return true;
        // Counted from the state being checked, not through the game's memo, which belongs to the
        // state in play.
        if (json::whole(r, "spent") > earned(check.data, state))
            return fail(check, KEY, "spent must be at most the essence earned");
        if (!work.empty()) {
            const int64_t index = json::whole(work, "index");
            if (index != BREAK_WORK && !node(check.data, index))
                return fail(check, KEY, "work must grow a node of the tree or a breakthrough");
        }
        for (const auto &kv : r.at("nodes").get_object()) {
            const Node *n = node(check.data, node_key(kv.key()));
            if (!n)
                return fail(check, KEY, "nodes must name nodes of the tree");
            if (json::whole(kv.value()) > n->max)
                return fail(check, KEY, "node levels must be at most the node's max");
        }
        return true;
    });
}

// Fits a save to the content now loaded, so a changed tree does not make `valid` refuse it: spent
// is lowered to what is earned, unknown nodes go, levels drop to the max and a growth of an
// unknown node is cleared.
void repair_read(const GameState *game, Dict &state) {
    const ContentDB *db = game ? game->data().get() : nullptr;
    Value *v = state.if_contains(KEY);
    if (!db || !doc(db).loaded || !v || !v->is_object())
        return;
    Dict &r = v->get_object();
    // Only the fields in their saved shape; anything else is the check's to refuse.
    if (const Value *spent = r.if_contains("spent"); spent && spent->is_number()) {
        // Taken from the state passed in, which need not be the one the game holds.
        const int64_t most = earned(db, state);
        if (json::whole(*spent) > most)
            r["spent"] = most;
    }
    if (Value *nodes = r.if_contains("nodes"); nodes && nodes->is_object()) {
        Dict kept;
        for (const auto &kv : nodes->get_object()) {
            const std::string key(kv.key());
            const int64_t index = node_key(key);
            const Node *n = index ? node(db, index) : nullptr;
            // Only a well-formed number without a node is dropped. A malformed key has index 0 and
            // is kept, so that `valid` still refuses the save.
            if (index && !n)
                continue;
            // A level of 8 on a node whose max is now 5 becomes 5. The essence paid for the lost
            // levels stays spent.
            if (n && kv.value().is_number() && json::whole(kv.value()) > n->max)
                kept[key] = n->max;
            else
                kept[key] = kv.value();
        }
        *nodes = std::move(kept);
    }
    if (Value *work = r.if_contains("work"); work && work->is_object()) {
        const Value *index = work->get_object().if_contains("index");
        // Only positive numbers are looked up, so a breakthrough in progress survives and an index
        // of 0 is left for `valid` to refuse.
        if (index && index->is_number() && json::whole(*index) > 0 && !node(db, json::whole(*index)))
            *work = Dict{};
    }
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    // The result depends on the mode of the current fight, so the stats need a new calculation
    // when a dungeon begins or ends.
    apply_to_stats(stats, game.data().get(), game.state(), now(game),
                   game.combat().mode == FightMode::Dungeon);
}

} // namespace memory_tree

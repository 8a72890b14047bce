/*
 * Reads the page table, rolls pages by weighted draws and edits the saved record of ash, pages,
 * pending choice and generator state. An edit copies the record that `view` returns, changes the
 * copy, raises its revision and stores it back whole. `credit` leaves saving to its caller, while
 * `reroll` and `settle` take a snapshot, store, recalculate and commit, in that order. An advanced
 * reroll parks its roll under "pending", which blocks further rerolls until `settle` empties it.
 */
#include "growth/wyrmblood.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/wyrmblood_awakening.h"

#include <algorithm>
#include <cmath>

namespace wyrmblood {

namespace {

constexpr std::string_view WB_STATS[] = {"str", "hp", "vit", "cri", "luk"};
// Equals ASH_CAP, so a balance that has reached its cap still passes `valid`.
constexpr int64_t WB_LIMIT = 2'000'000'000;

void wb_load(const content_error::Fields &top, Content &c) {
    if (const List *stats = top.list("stats", true)) {
        for (const Value &v : *stats) {
            // A value that is not a string becomes an empty id, which matches no known stat and
            // fails the same test.
            const std::string_view id = v.is_string() ? std::string_view(v.get_string()) : std::string_view();
            if (std::find(std::begin(WB_STATS), std::end(WB_STATS), id) == std::end(WB_STATS) ||
                std::find(c.stats.begin(), c.stats.end(), id) != c.stats.end()) {
                top.fail("stats", "not distinct ids among str, hp, vit, cri and luk");
                c.stats.clear();
                break;
            }
            c.stats.emplace_back(id);
        }
        // Tests the source list, not c.stats, so a list cleared by the loop above is not reported
        // a second time.
        if (stats->empty())
            top.fail("stats", "holds no stat");
    }
    top.whole("max_per_stat", c.max_per_stat, 1, 1'000'000, true);
    if (top.wholes("roll_weights", c.roll_weights, 0, 1'000'000'000)) {
        for (int64_t w : c.roll_weights)
            c.total_weight += w;
        // `wb_roll` draws from 0 to the total minus 1, so the total must be at least 1; single
        // weights may be 0.
        if (c.total_weight <= 0)
            top.fail("roll_weights", "weighs nothing");
        // The number of weights is the highest possible roll: five weights roll 1 to 5, and with
        // max_per_stat 4 a rolled 5 would fail `wb_page_ok`. The test is skipped while
        // max_per_stat is still 0.
        if (c.max_per_stat > 0 && int64_t(c.roll_weights.size()) > c.max_per_stat)
            top.fail("roll_weights", "rolls past max_per_stat");
    }
    if (top.wholes("page_unlock_depth", c.page_unlock_depth, 1, 1'000'000'000)) {
        if (c.page_unlock_depth.size() > MAX_PAGES)
            top.fail("page_unlock_depth", "more than five pages");
        for (size_t i = 1; i < c.page_unlock_depth.size(); ++i)
            if (c.page_unlock_depth[i] <= c.page_unlock_depth[i - 1]) {
                top.fail("page_unlock_depth", "not ascending");
                break;
            }
    }
    top.wholes("reroll_cost", c.reroll_cost, 0, ASH_CAP);
    top.whole("advanced_multiplier", c.advanced_multiplier, 1, 1'000'000, true);
}

// `view` returns a reference to this record, so it has to outlive the call; hence the static.
const Dict &wb_empty_record() {
    static const Dict none = empty();
    return none;
}

// Clamping on read makes a negative count 0 and keeps later sums small: two values of at most
// 2,000,000,000 cannot overflow 64 bits.
int64_t wb_whole(const Dict &d, std::string_view key, int64_t hi) {
    return std::clamp<int64_t>(json::whole(d, key), 0, hi);
}

void wb_bump(Dict &record) {
    record["revision"] = std::min(WB_LIMIT, wb_whole(record, "revision", WB_LIMIT) + 1);
}

// A page: every stat of the table, and nothing else, at 1 to max_per_stat.
bool wb_page_ok(const Content &c, const Value &v) {
    const Dict *page = v.if_object();
    // Equal size here plus the presence of each distinct stat below rules out foreign keys without
    // looking for them.
    if (!page || page->size() != c.stats.size())
        return false;
    for (const std::string &stat : c.stats)
        if (!validator_kit::whole_in(page->if_contains(stat), 1, double(c.max_per_stat)))
            return false;
    return true;
}

// Makes one draw per stat in table order, so reordering the table's stats changes what a saved
// stream gives them. Needs a positive total weight, which is why callers test `loaded` first.
Dict wb_roll(const Content &c, Rng &rng) {
    Dict page;
    for (const std::string &stat : c.stats) {
        const int64_t draw = rng.randi_range(0, c.total_weight - 1);
        int64_t value = 1;
        int64_t sum = 0;
        for (size_t i = 0; i < c.roll_weights.size(); ++i) {
            // Running sums split the draws into bands. With weights 50, 30 and 20, draws 0-49 give
            // 1, 50-79 give 2 and 80-99 give 3. A weight of 0 adds no band, so its value cannot
            // come up.
            sum += c.roll_weights[i];
            if (draw < sum) {
                value = int64_t(i) + 1;
                break;
            }
        }
        page[stat] = value;
    }
    return page;
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_into<Content>(
        files, PATH, errors,
        [&](const content_error::Fields &top, Content &content) { wb_load(top, content); });
}

// Holds the keys `valid` insists on. The awakening's block is left out because it is optional
// there.
Dict empty() {
    return Dict{{"version", 1},    {"revision", 0},     {"ash", 0},       {"earned", 0},
                {"pages", List{}}, {"pending", Dict{}}, {"rng_state", ""}};
}

// The reference points into `state` or at the shared empty record, so do not hold it across a
// write to this key. A stored value that is not an object also reads as empty.
const Dict &view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : wb_empty_record();
}

// Returns a separate generator: the caller must save its state_text() after drawing, or the next
// call repeats the same rolls. Restoring from a good text leaves the game's generator untouched.
Rng _stream(GameState &game, std::string_view rng_state) {
    Rng rng;
    if (rng_state.empty() || !rng.set_state_text(rng_state))
        rng.set_state(game.rng().randi());
    return rng;
}

int64_t pages_open(const ContentDB *db, const Dict &state, int64_t depth) {
    // Tests the lifetime "earned" rather than the balance, so spending down to 0 ash does not
    // close pages.
    if (json::whole(view(state), "earned") <= 0)
        return 0;
    const std::vector<int64_t> &depths = doc(db).page_unlock_depth;
    // Counts depths up to and including `depth`: with 10, 25 and 50, depth 30 opens two pages and
    // depth 50 opens three.
    return int64_t(std::count_if(depths.begin(), depths.end(), [depth](int64_t d) { return d <= depth; }));
}

void credit(GameState &game, double ash, int64_t depth) {
    const Content &c = doc(game);
    Dict record = view(game.state());
    // Capped while still a double, because converting one too large for int64_t is undefined. 2.9
    // adds 2; NaN and infinity add 0.
    const int64_t add =
        std::isfinite(ash) && ash > 0.0 ? int64_t(std::min(std::floor(ash), double(ASH_CAP))) : 0;
    record["ash"] = std::min(ASH_CAP, wb_whole(record, "ash", ASH_CAP) + add);
    record["earned"] = std::min(ASH_CAP, wb_whole(record, "earned", ASH_CAP) + add);
    // Stored early because `pages_open` reads "earned" from the game state; on a first credit it
    // would otherwise see 0 and open nothing.
    game.state()[KEY] = record;
    const int64_t count = pages_open(game.data().get(), game.state(), depth);
    List &pages = json::list_mut(record, "pages");
    // The list grows but does not shrink, so a credit at a shallower depth keeps pages already
    // open. The stream is touched just when a page is due.
    if (c.loaded && int64_t(pages.size()) < count) {
        Rng rng = _stream(game, json::text(record, "rng_state"));
        while (int64_t(pages.size()) < count)
            pages.emplace_back(wb_roll(c, rng));
        record["rng_state"] = rng.state_text();
    }
    wb_bump(record);
    game.state()[KEY] = std::move(record);
}

int64_t cost(const ContentDB *db, int64_t page, bool advanced) {
    const Content &c = doc(db);
    if (c.reroll_cost.empty())
        return 0;
    const int64_t at = std::clamp<int64_t>(page, 0, int64_t(c.reroll_cost.size()) - 1);
    // With costs 100, 200 and 400 and a multiplier of 3, an advanced reroll of page 4 takes the
    // last entry: 400 * 3 = 1200.
    return c.reroll_cost[size_t(at)] * (advanced ? c.advanced_multiplier : 1);
}

std::optional<Pending> pending(const ContentDB *db, const Dict &state) {
    const Dict &record = view(state);
    const Dict *p = record.if_contains("pending") ? record.at("pending").if_object() : nullptr;
    if (!p || p->empty())
        return std::nullopt;
    const Content &c = doc(db);
    const int64_t pages = int64_t(json::list(record, "pages").size());
    const Value *roll = p->if_contains("roll");
    // Without pages the upper bound is -1, so no index passes. `settle` relies on this check when
    // it indexes the page list.
    if (!validator_kit::whole_in(p->if_contains("page"), 0, double(pages - 1)) || !roll ||
        !wb_page_ok(c, *roll))
        return std::nullopt;
    return Pending{json::whole(*p, "page"), roll->get_object()};
}

// The refusals come before the snapshot and the stream, so a refused reroll spends no ash and no
// draw.
Dict reroll(GameState &game, int64_t page, bool advanced) {
    const ContentDB *db = game.data().get();
    const Content &c = doc(db);
    Dict record = view(game.state());
    const int64_t pages = int64_t(json::list(record, "pages").size());
    if (page < 0 || page >= pages || !c.loaded)
        return game.result(false, "That page is still sealed.");
    if (pending(db, game.state()))
        return game.result(false, "Choose which page to keep first.");
    const int64_t price = cost(db, page, advanced);
    const int64_t ash = wb_whole(record, "ash", ASH_CAP);
    if (price > ash)
        return game.result(false, fill("Requires %d Wyrmheart Ash.", {price}));
    Dict snapshot = game.path_transaction_snapshot();
    Rng rng = _stream(game, json::text(record, "rng_state"));
    Dict rolled = wb_roll(c, rng);
    record["rng_state"] = rng.state_text();
    record["ash"] = ash - price;
    // The old page stays in the list and goes on counting in `totals` until the choice is settled;
    // the ash is paid either way.
    if (advanced)
        record["pending"] = Dict{{"page", page}, {"roll", std::move(rolled)}};
    else
        json::list_mut(record, "pages")[size_t(page)] = std::move(rolled);
    wb_bump(record);
    game.state()[KEY] = std::move(record);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Wyrmblood could not be saved. Nothing was spent.");
    return game.result(true, "The blood stirs.");
}

Dict settle(GameState &game, bool keep_new) {
    const std::optional<Pending> choice = pending(game.data().get(), game.state());
    if (!choice)
        return game.result(false, "Nothing to choose.");
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    if (keep_new)
        json::list_mut(record, "pages")[size_t(choice->page)] = choice->roll;
    // Emptied rather than erased, since `valid` requires "pending" to be a record.
    record["pending"] = Dict{};
    wb_bump(record);
    game.state()[KEY] = std::move(record);
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "Wyrmblood could not be saved.");
    return game.result(true, keep_new ? "New blood kept." : "Old blood kept.");
}

Dict totals(const Dict &state) {
    Dict out;
    for (const Value &v : json::list(view(state), "pages")) {
        const Dict *page = v.if_object();
        if (!page)
            continue;
        // Sums whatever keys the pages hold, without the table: str 3 and str 2 on two pages give
        // 5. A negative value counts as 0.
        for (const auto &kv : *page)
            out[kv.key()] = json::whole(out, kv.key()) + std::max<int64_t>(0, json::whole(kv.value()));
    }
    return out;
}

bool valid(const Dict &state, SaveCheck &check) {
    const Content &c = doc(check.data);
    if (!validator_kit::configured_record_or_absent(state, KEY, c.loaded, check))
        return false;
    const Value *v = state.if_contains(KEY);
    if (!v)
        return true;
    const Dict &r = v->get_object();
    using validator_kit::whole_in;
    if (!whole_in(r.if_contains("version"), 1, 1))
        return validator_kit::fail(check, KEY, "version must be 1");
    for (const char *field : {"revision", "ash", "earned"})
        if (!whole_in(r.if_contains(field), 0, double(WB_LIMIT)))
            return validator_kit::fail(check, KEY, "revision, ash and earned must be whole numbers in range");
    // The type checks here and just below must precede the get_array and get_object calls further
    // down, which assume them.
    const Value *pages = r.if_contains("pages");
    if (!validator_kit::is_list(pages) || pages->get_array().size() > c.page_unlock_depth.size())
        return validator_kit::fail(check, KEY, "pages must be a list no longer than the pages of the table");
    if (!validator_kit::is_record(r.if_contains("pending")) ||
        !validator_kit::is_text(r.if_contains("rng_state")))
        return validator_kit::fail(check, KEY, "pending must be a record and rng_state a text");
    for (const Value &page : pages->get_array())
        if (!wb_page_ok(c, page))
            return validator_kit::fail(check, KEY, "a page must hold every stat from 1 to max_per_stat");
    const Dict &p = r.at("pending").get_object();
    if (!p.empty()) {
        // With no pages this is -1, so a pending choice that has no page to replace is refused.
        const double last = double(pages->get_array().size()) - 1.0;
        if (!whole_in(p.if_contains("page"), 0, last) || !p.if_contains("roll") ||
            !wb_page_ok(c, p.at("roll")))
            return validator_kit::fail(check, KEY, "pending must name an open page and hold a page");
    }
    if (const Value *awaken = r.if_contains(wyrmblood_awakening::BLOCK);
        awaken && !wyrmblood_awakening::valid_block(check.data, *awaken))
        return validator_kit::fail(check, KEY, "awaken breaks its rules");
    return true;
}

} // namespace wyrmblood

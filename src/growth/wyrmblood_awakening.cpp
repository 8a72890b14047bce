/*
 * Tracks progress along a ladder of rows whose factors multiply the growth stats. The saved "step"
 * is both the number of rows lit and the index of the next one, so a step equal to the row count
 * means the ladder is finished. Readers work on the block that `view` builds from defaults and
 * stored values; writers change such a copy and hand it to `wa_store`, which puts it back into the
 * wyrmblood record. `ignite` runs its own snapshot and commit, while `credit` and `spend` leave
 * both to the caller.
 */
#include "growth/wyrmblood_awakening.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "growth/wyrmblood.h"

#include <algorithm>
#include <cmath>

namespace wyrmblood_awakening {

namespace {

// Matches the highest revision the wyrmblood validator accepts.
constexpr int64_t WA_REVISION_CAP = 2'000'000'000;

void wa_load_rows(const content_error::Fields &top, Content &c) {
    const List *rows = top.list("rows");
    for (size_t i = 0; rows && i < rows->size(); ++i) {
        const std::string at = "rows[" + std::to_string(i) + "]";
        const List *row = (*rows)[i].if_array();
        Row r{};
        // `ok` also guards the loop below, so a null `row` is not dereferenced.
        bool ok = row && row->size() == r.size();
        // Columns 3 to 7 are the factors. Their lower bound keeps out 0, which would wipe out the
        // product for that step and the later ones.
        for (size_t k = 0; ok && k < r.size(); ++k) {
            const Value *v = &(*row)[k];
            // Grade, stars and price are whole; a factor is positive.
            ok = k == GRADE   ? validator_kit::whole_in(v, 0, 1000)
                 : k == STARS ? validator_kit::whole_in(v, 0, 4)
                 : k == PRICE ? validator_kit::whole_in(v, 0, double(CINDER_CAP))
                              : validator_kit::number_in(v, 1e-6, 1e6);
            if (ok)
                r[k] = *json::finite_of(v);
        }
        if (!ok)
            top.errors.push_back(
                content_error::line(top.path, at, "not [grade, stars 0-4, price, five positive factors]"));
        // A bad row is appended too, after its error is recorded, so indexes still match the rows
        // of the file.
        c.rows.push_back(r);
    }
}

void wa_load(const content_error::Fields &top, Content &c) {
    wa_load_rows(top, c);
    top.whole("sparks_to_awaken", c.sparks_to_awaken, 1, 1'000'000, true);
    top.wholes("random_cost_percent", c.random_cost_percent, 0, 100'000);
    if (top.wholes("random_weights", c.random_weights, 0, 1'000'000'000)) {
        for (int64_t w : c.random_weights)
            c.total_weight += w;
        // `ignite` draws from 0 to this total minus 1, so it must be at least 1.
        if (c.total_weight <= 0)
            top.fail("random_weights", "weighs nothing");
    }
    // Values may be negative: a random ignition can take sparks away. `pick_sparks` pairs values
    // and weights by index, hence the equal sizes.
    if (top.wholes("random_values", c.random_values, -1'000'000, 1'000'000) &&
        c.random_values.size() != c.random_weights.size())
        top.fail("random_values", "not one value per weight");
    if (const List *rewards = top.list("cinder_reward")) {
        for (const Value &v : *rewards) {
            if (!validator_kit::number_in(&v, 0.0, double(CINDER_CAP))) {
                top.fail("cinder_reward", "not a list of numbers from 0");
                c.cinder_reward.clear();
                break;
            }
            c.cinder_reward.push_back(*json::finite_of(&v));
        }
    }
    top.whole("unlock_pages", c.unlock_pages, 1, int64_t(wyrmblood::MAX_PAGES));
    if (const List *stats = top.list("stats", true))
        for (const Value &v : *stats) {
            if (!v.is_string() || stat_col(v.get_string()) < 0) {
                top.fail("stats", "names a stat outside the ladder");
                break;
            }
            c.stats.emplace_back(v.get_string());
        }
}

// Starts from the defaults, so missing keys are filled in and unknown ones dropped. A value of the
// default's kind is taken as it is, and a number of another kind is made whole, such as 3.0 to 3.
// Anything else leaves the default, so a number under "rng_state" reads as no saved stream.
Dict wa_block_of(const Dict &record) {
    Dict out = empty();
    const Dict &stored = json::rec(record, BLOCK);
    for (auto &kv : out)
        if (const Value *v = stored.if_contains(kv.key()); v && v->kind() == kv.value().kind())
            kv.value() = *v;
        else if (v && kv.key() != "rng_state" && json::number_of(*v))
            kv.value() = json::whole(*v);
    return out;
}

int64_t wa_whole(const Dict &block, std::string_view key, int64_t hi) {
    return std::clamp<int64_t>(json::whole(block, key), 0, hi);
}

int64_t wa_rows(const ContentDB *db) {
    return int64_t(doc(db).rows.size());
}

// Stores `block` into a copy of the wyrmblood record (made from the empty one) with its revision
// raised.
void wa_store(SavedState &state, Dict block) {
    // While no record exists this copies the empty one, so cinder credited before any ash still
    // creates the keys the wyrmblood validator requires.
    Dict record = wyrmblood::view(state);
    record[BLOCK] = std::move(block);
    record["revision"] = std::min(WA_REVISION_CAP, std::max<int64_t>(0, json::whole(record, "revision")) + 1);
    state[wyrmblood::KEY] = std::move(record);
}

} // namespace

int stat_col(std::string_view stat) {
    constexpr std::string_view COLS[] = {"str", "hp", "vit", "cri", "luk"};
    for (int i = 0; i < 5; ++i)
        if (COLS[i] == stat)
            return 3 + i;
    return -1;
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_into<Content>(
        files, PATH, errors,
        [&](const content_error::Fields &top, Content &content) { wa_load(top, content); });
}

// These keys and their kinds also steer `wa_block_of`: a field not listed here is dropped on the
// next read and write.
Dict empty() {
    return Dict{{"step", 0},   {"sparks", 0},     {"cinder", 0},
                {"earned", 0}, {"cost_index", 0}, {"rng_state", ""}};
}

Dict view(const Dict &state) {
    return wa_block_of(wyrmblood::view(state));
}

bool valid_block(const ContentDB *db, const Value &block) {
    const Content &c = doc(db);
    const Dict *b = block.if_object();
    using validator_kit::whole_in;
    // "step" may equal the row count, meaning the whole ladder is lit. "sparks" stops one short of
    // the bar, because `ignite` turns a full bar into a step at once. With an empty surcharge list
    // the bound of "cost_index" is -1, so the block fails.
    return b && c.loaded && whole_in(b->if_contains("step"), 0, double(c.rows.size())) &&
           whole_in(b->if_contains("sparks"), 0, double(c.sparks_to_awaken - 1)) &&
           whole_in(b->if_contains("cinder"), 0, double(CINDER_CAP)) &&
           whole_in(b->if_contains("earned"), 0, double(CINDER_CAP)) &&
           whole_in(b->if_contains("cost_index"), 0, double(c.random_cost_percent.size()) - 1.0) &&
           validator_kit::is_text(b->if_contains("rng_state"));
}

bool unlocked(const ContentDB *db, const Dict &state) {
    return int64_t(json::list(wyrmblood::view(state), "pages").size()) >= doc(db).unlock_pages;
}

// An empty table also counts as finished, since 0 >= 0. `stars` and `cost_once` rely on that
// before they index a row.
bool maxed(const ContentDB *db, const Dict &state) {
    return json::whole(view(state), "step") >= wa_rows(db);
}

int64_t grade(const ContentDB *db, const Dict &state) {
    const std::vector<Row> &rows = doc(db).rows;
    if (rows.empty())
        return 0;
    // On a finished ladder the step is one past the end, so the clamp keeps showing the last row's
    // grade.
    const int64_t at = std::clamp<int64_t>(json::whole(view(state), "step"), 0, int64_t(rows.size()) - 1);
    return int64_t(rows[size_t(at)][GRADE]);
}

int64_t stars(const ContentDB *db, const Dict &state) {
    // Rows hold stars 0 to 4, so 5 stands for the finished ladder alone.
    if (maxed(db, state))
        return 5;
    return int64_t(doc(db).rows[size_t(std::max<int64_t>(0, json::whole(view(state), "step")))][STARS]);
}

int64_t stage(const ContentDB *db, const Dict &state) {
    return unlocked(db, state) ? grade(db, state) : 0;
}

double factor_at(const ContentDB *db, std::string_view stat, int64_t lit) {
    const int col = stat_col(stat);
    if (col < 0)
        return 1.0;
    const std::vector<Row> &rows = doc(db).rows;
    // Past the end the full product is returned, so `next_factor` on a finished ladder equals
    // `factor`.
    const int64_t n = std::clamp<int64_t>(lit, 0, int64_t(rows.size()));
    double f = 1.0;
    // With factors 1.1, 1.2 and 1.5 for a stat, lit 2 gives 1.1 * 1.2 = 1.32.
    for (int64_t i = 0; i < n; ++i)
        f *= rows[size_t(i)][size_t(col)];
    return f;
}

double factor(const ContentDB *db, const Dict &state, std::string_view stat) {
    // Most heroes have lit nothing: no record, no walk.
    if (!state.contains(wyrmblood::KEY))
        return 1.0;
    return factor_at(db, stat, json::whole(view(state), "step"));
}

double next_factor(const ContentDB *db, const Dict &state, std::string_view stat) {
    return factor_at(db, stat, json::whole(view(state), "step") + 1);
}

int64_t cost_once(const ContentDB *db, const Dict &state) {
    if (maxed(db, state))
        return 0;
    return int64_t(doc(db).rows[size_t(std::max<int64_t>(0, json::whole(view(state), "step")))][PRICE]);
}

int64_t random_percent(const ContentDB *db, const Dict &state) {
    const std::vector<int64_t> &list = doc(db).random_cost_percent;
    if (list.empty())
        return 0;
    return list[size_t(
        std::clamp<int64_t>(json::whole(view(state), "cost_index"), 0, int64_t(list.size()) - 1))];
}

int64_t cost_random(const ContentDB *db, const Dict &state) {
    // Price 50 with a surcharge of 5 percent is 50 * 105 / 100 = 52.5, which rounds to 53.
    return int64_t(
        std::round(double(cost_once(db, state)) * double(100 + random_percent(db, state)) / 100.0));
}

double cinder_reward(const ContentDB *db, int64_t depth) {
    const std::vector<double> &list = doc(db).cinder_reward;
    if (list.empty())
        return 0.0;
    // Depths count from 1: in a list of three, depth 0 or 1 takes the first entry and depth 7 the
    // third.
    return list[size_t(std::clamp<int64_t>(depth, 1, int64_t(list.size())) - 1)];
}

void credit(GameState &game, double amount) {
    Dict block = view(game.state());
    const double floored = std::isfinite(amount) ? std::floor(amount) : 0.0;
    // Capped before the conversion, because a double beyond the range of int64_t cannot be
    // converted safely.
    const int64_t gain = floored > 0.0 ? int64_t(std::min(floored, double(CINDER_CAP))) : 0;
    block["cinder"] = std::min(CINDER_CAP, wa_whole(block, "cinder", CINDER_CAP) + gain);
    block["earned"] = std::min(CINDER_CAP, wa_whole(block, "earned", CINDER_CAP) + gain);
    wa_store(game.state(), std::move(block));
}

void spend(SavedState &state, double amount) {
    Dict block = view(state);
    const double price = std::isfinite(amount) ? std::max(0.0, std::floor(amount)) : 0.0;
    const int64_t held = wa_whole(block, "cinder", CINDER_CAP);
    // Compared as doubles first, so a huge price is not converted. Holding 100, a spend of 40.9
    // leaves 60 and one of 150 leaves 0 without being refused. "earned" stays as it was.
    block["cinder"] = price >= double(held) ? 0 : held - int64_t(price);
    wa_store(state, std::move(block));
}

int64_t total_weight(const ContentDB *db) {
    return doc(db).total_weight;
}

int64_t pick_sparks(const ContentDB *db, int64_t draw) {
    const Content &c = doc(db);
    int64_t sum = 0;
    // With weights 20, 50, 30 and values -1, 1, 3, draws 0-19 give -1, 20-69 give 1 and 70-99 give
    // 3. A draw past the total falls through to the last value.
    for (size_t i = 0; i < c.random_weights.size() && i < c.random_values.size(); ++i) {
        sum += c.random_weights[i];
        if (sum > draw)
            return c.random_values[i];
    }
    return c.random_values.empty() ? 0 : c.random_values.back();
}

Dict ignite(GameState &game, bool random) {
    const ContentDB *db = game.data().get();
    const Content &c = doc(db);
    if (!c.loaded || !unlocked(db, game.state()))
        return game.result(false, "Open the fourth page of Wyrmblood first.");
    // Must come before the price: on a finished ladder `cost_once` returns 0, and the ignition
    // would be free.
    if (maxed(db, game.state()))
        return game.result(false, "Fully awakened.");
    const int64_t price = random ? cost_random(db, game.state()) : cost_once(db, game.state());
    Dict block = view(game.state());
    const int64_t cinder = wa_whole(block, "cinder", CINDER_CAP);
    if (price > cinder)
        return game.result(false, "Not enough Wyrm Cinder.");
    Dict snapshot = game.path_transaction_snapshot();
    Rng rng = wyrmblood::_stream(game, json::text(block, "rng_state"));
    int64_t gain = 1;
    if (random) {
        gain = pick_sparks(db, rng.randi_range(0, c.total_weight - 1));
        // Sets the surcharge of the next random ignition; this one was priced from the old index.
        // The spark draw comes first, and swapping the two would change what a saved stream
        // yields.
        block["cost_index"] = rng.randi_range(0, int64_t(c.random_cost_percent.size()) - 1);
    }
    block["rng_state"] = rng.state_text();
    block["cinder"] = cinder - price;
    // With a bar of 10, 8 sparks and a gain of 5 stop at 10 and light the step; 1 spark and a gain
    // of -3 stop at 0. A loss does not undo a lit step.
    int64_t sparks =
        std::clamp<int64_t>(wa_whole(block, "sparks", c.sparks_to_awaken) + gain, 0, c.sparks_to_awaken);
    const bool lit = sparks >= c.sparks_to_awaken;
    if (lit) {
        // Sparks past the bar are lost.
        block["step"] = json::whole(block, "step") + 1;
        sparks = 0;
    }
    block["sparks"] = sparks;
    wa_store(game.state(), std::move(block));
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, "The awakening could not be saved. Nothing was spent.");
    std::string message;
    if (lit) {
        // Read after the store, so it describes the row now next in line. If that row is grade 3
        // with 0 stars the message is "Grade 3"; with 1 star it is "Star 1 lit".
        const int64_t shown = stars(db, game.state());
        message = shown == 0 ? fill("Grade %d", {grade(db, game.state())}) : fill("Star %d lit", {shown});
    } else {
        // A negative gain brings its own minus sign; a gain of 0 shows as "+0".
        message = (gain < 0 ? "" : "+") + std::to_string(gain);
    }
    // "sparks" is the gain as drawn, before the clamp: 8 sparks plus 5 on a bar of 10 still
    // reports 5.
    return game.result(true, message, Dict{{"sparks", gain}, {"lit", lit}, {"cost", price}});
}

} // namespace wyrmblood_awakening

/*
 * Reads and checks the effigy table, then answers questions about the shrine from two sources:
 * that table and the saved record. `statue` turns a saved entry into bounded numbers, and the
 * prayer figures (`chance`, `cost`) join the table row of that level with the factor row for
 * today's count. Bonuses run from `options_at` for one effigy through `totals` for all of them
 * into the hero's stats. Nothing here changes the save; `valid` holds the record to the same table
 * the readers use.
 */
#include "growth/sealed_shrine.h"

#include "base/format.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "game/server_time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sealed_shrine {

namespace {

// Checked against the length of an effigy's list after its rows are read, so it limits what is
// accepted, not what is parsed.
constexpr int64_t SS_LEVEL_CAP = 1'000;
constexpr int64_t SS_MAX_CAP = 1'000'000'000;
constexpr double SS_COST_CAP = 1e15;

struct Currency {
    std::string_view code;
    std::string_view name;
    std::string_view icon;
};
constexpr Currency SS_CURRENCIES[] = {
    {"wyrm_cinder", "Wyrm Cinder", "assets/presentation/icons/wyrm_cinder.png"},
    {"wyrmheart_ash", "Wyrmheart Ash", "assets/presentation/icons/wyrmheart_ash.png"},
    // Chaos Ash shows the engraving's own picture.
    {"chaos_ash", "Chaos Ash", "assets/engraving/chaos_ash.png"},
    {"wraith_soul", "Wraith Soul", ""},
    {"umbral_mana", "Umbral Mana", "assets/presentation/icons/umbral/mana.png"},
};

// Null for an unknown code. The loader turns that into a content error, while the name and icon
// readers turn it into empty text.
const Currency *ss_currency(std::string_view code) {
    for (const Currency &c : SS_CURRENCIES)
        if (c.code == code)
            return &c;
    return nullptr;
}

// A cost is read through its text form, so "1500" and 1500 price alike; anything else is no number.
std::optional<double> ss_real_of(const Value &v) {
    std::string text;
    if (const std::optional<double> n = json::number_of(v)) {
        char buf[64];
        // Seventeen significant digits are enough to bring back the same double, so a plain number
        // loses nothing on its way through text.
        std::snprintf(buf, sizeof buf, "%.17g", *n);
        text = buf;
    } else if (v.is_string()) {
        text = v.get_string();
    } else {
        return std::nullopt;
    }
    // Needed before `strtod`: on empty text the end pointer equals the start, which would pass the
    // check below and price it at 0.
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const double out = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "15x" fails because parsing stops at the x. `strtod` also
    // accepts "inf" and "nan", which the finite check turns away.
    if (end != text.c_str() + text.size() || !std::isfinite(out))
        return std::nullopt;
    return out;
}

// The effigies are read first because the level lists are looked up by their ids. A failed check
// notes an error and reading mostly goes on, so one pass can report several mistakes.
void ss_load(const content_error::Fields &top, Content &c) {
    top.each_record("statues", true, [&](size_t, const content_error::Fields &f) {
        Statue s;
        f.text("id", s.id, true, false);
        f.text("name", s.name, true, false);
        f.text("currency", s.currency, true, false);
        f.whole("open_type", s.open_type, 0, 1'000, true);
        if (!s.currency.empty() && !ss_currency(s.currency))
            f.fail("currency", "not a known currency");
        // Runs before the effigy is added, so it cannot match itself, and before the move below
        // empties `s.id`.
        for (const Statue &seen : c.statues)
            if (seen.id == s.id)
                f.fail("id", "names an effigy twice");
        c.statues.push_back(std::move(s));
    });
    if (const std::optional<content_error::Fields> levels = top.record("levels", true)) {
        for (const Statue &s : c.statues) {
            // Creates the effigy's entry even when its list turns out to be missing. `rows` then
            // gives an empty list, the same answer as for an unknown id.
            std::vector<Row> &out = c.levels[s.id];
            const List *list = levels->each_record(s.id, true, [&](size_t, const content_error::Fields &f) {
                Row r;
                f.whole("open", r.open, -1, 1'000'000'000);
                f.real("prob", r.prob, 0.0, 1e6, true);
                // Read by hand because the price may be a number or numeric text. After a failure
                // `r.cost` keeps its default of 0.
                if (const Value *v = f.present("cost", true)) {
                    const std::optional<double> real = ss_real_of(*v);
                    if (!real || *real < 0.0 || *real > SS_COST_CAP)
                        f.fail("cost", "not a number or numeric text from 0 to 1e+15");
                    else
                        r.cost = *real;
                }
                // At least 1, so the highest progress `valid` accepts, `max` − 1, is never below 0
                // for a row that passed.
                f.whole("max", r.max, 1, SS_MAX_CAP, true);
                f.whole("option", r.option, -1'000'000, 1'000'000);
                f.real("value", r.value, -1e6, 1e6);
                out.push_back(r);
            });
            if (list && list->empty())
                levels->fail(s.id, "holds no level");
            if (list && int64_t(list->size()) > SS_LEVEL_CAP)
                levels->fail(s.id, "more than 1000 levels");
        }
    }
    // The order of these rows carries meaning: a row's position is the prayer count it serves,
    // starting with 0.
    const List *factors = top.each_record("factors", true, [&](size_t, const content_error::Fields &f) {
        Factor row;
        f.real("success", row.success, 0.0, 1e6, true);
        f.whole("factor", row.factor, 0, 1'000'000, true);
        c.factors.push_back(row);
    });
    if (factors && factors->empty())
        top.fail("factors", "holds no row");
    if (const std::optional<content_error::Fields> options = top.record("options", true)) {
        for (const auto &kv : options->row) {
            const std::string_view key = kv.key();
            int64_t number = 0;
            const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), number);
            // `ec` catches text without leading digits and numbers too large for the type; the end
            // check catches leftovers such as the a in "12a".
            if (ec != std::errc() || end != key.data() + key.size()) {
                options->fail(key, "not an option number");
                continue;
            }
            if (!kv.value().is_object()) {
                options->fail(key, "not a record");
                continue;
            }
            // Builds the reader for the nested record by hand, adding the option's key to `where`
            // so that errors inside it name the option they came from.
            const content_error::Fields f{options->path, kv.value().get_object(),
                                          options->where + std::string(key) + ".", options->errors};
            Option o;
            f.text("stat", o.stat);
            f.text("label", o.label);
            c.options[number] = std::move(o);
        }
    }
}

// Kept in a static because `view` hands out a reference, which must outlive the call.
const Dict &ss_empty_record() {
    static const Dict none = empty();
    return none;
}

int64_t ss_whole(const Dict &d, std::string_view key, int64_t def, int64_t lo, int64_t hi) {
    return std::clamp<int64_t>(json::whole(d, key, def), lo, hi);
}

} // namespace

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_into<Content>(
        files, PATH, errors,
        [&](const content_error::Fields &top, Content &content) { ss_load(top, content); });
}

std::vector<std::string> ids(const ContentDB *db) {
    std::vector<std::string> out;
    for (const Statue &s : doc(db).statues)
        out.push_back(s.id);
    return out;
}

// The empty definition has no currency and an open type of 0, so for an unknown id the currency
// readers and `requirement_text` give empty text without a check of their own.
const Statue &def(const ContentDB *db, std::string_view id) {
    static const Statue none;
    for (const Statue &s : doc(db).statues)
        if (s.id == id)
            return s;
    return none;
}

const std::vector<Row> &rows(const ContentDB *db, std::string_view id) {
    static const std::vector<Row> none;
    const Content &c = doc(db);
    const auto it = c.levels.find(id);
    return it == c.levels.end() ? none : it->second;
}

int64_t max_level(const ContentDB *db, std::string_view id) {
    return int64_t(rows(db, id).size());
}

// Levels count from 1 and rows from 0. With 10 rows, level 0 reads index 0 and level 12 reads
// index 9.
Row row(const ContentDB *db, std::string_view id, int64_t level) {
    const std::vector<Row> &all = rows(db, id);
    // Must come before the clamp, whose upper bound would otherwise be 0, below its lower bound of
    // 1; `std::clamp` is undefined for that.
    if (all.empty())
        return {};
    return all[size_t(std::clamp<int64_t>(level, 1, int64_t(all.size())) - 1)];
}

int64_t today(const GameState &game) {
    return server_time::day(game);
}

int64_t seconds_to_reset(const GameState &game) {
    const int64_t now = server_time::second(game);
    // The second remainder folds times before 1970 into the day: −1 gives 86,399, so one second is
    // left. Exactly on a boundary `into` is 0 and a full 86,400 is returned, never 0.
    const int64_t into = ((now % DAY_SECONDS) + DAY_SECONDS) % DAY_SECONDS;
    return DAY_SECONDS - into;
}

int64_t reset_hours(int64_t seconds) {
    // 3,600 seconds show as 1 hour and 3,601 as 2. The lower bound turns 0 seconds into 1 hour.
    return std::clamp<int64_t>((seconds + 3'599) / 3'600, 1, 24);
}

Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"statues", Dict{}}};
}

// The result may point into `state`, so it must not be kept past a change to the record.
const Dict &view(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v && v->is_object() ? v->get_object() : ss_empty_record();
}

// Missing fields read as level 1, progress 0 and day −1. The level has no upper bound here because
// no table is at hand; `row` and `options_at` hold it to the effigy's rows.
Entry statue(const Dict &state, std::string_view id, int64_t today) {
    Entry e;
    const Dict &entry = json::rec(json::rec(view(state), "statues"), id);
    e.level = std::max<int64_t>(1, json::whole(entry, "level", 1));
    e.progress = std::max<int64_t>(0, json::whole(entry, "progress"));
    e.day = json::whole(entry, "day", -1);
    // A new day needs no write to reset the count: a count saved under day 100 simply reads as 0
    // on day 101.
    e.count = e.day == today ? ss_whole(entry, "count", 0, 0, COUNT_CAP) : 0;
    return e;
}

int64_t level(const Dict &state, std::string_view id) {
    // Only the level is taken, so the day passed in does not matter; the count is the one field
    // that depends on it.
    return statue(state, id, -1).level;
}

std::string currency_name(const ContentDB *db, std::string_view id) {
    const Currency *c = ss_currency(def(db, id).currency);
    return c ? std::string(c->name) : std::string();
}

std::string currency_icon(const ContentDB *db, std::string_view id) {
    const Currency *c = ss_currency(def(db, id).currency);
    return c ? std::string(c->icon) : std::string();
}

int64_t requirement(const GameState &game, std::string_view id) {
    const ContentDB *db = game.data().get();
    const int64_t at = level(game.state(), id);
    // Also true for an unknown id, which has 0 levels while the saved level is at least 1.
    if (at >= max_level(db, id))
        return -1;
    // The threshold sits on the row being opened: at level 3 it is the `open` of level 4. Chance
    // and cost, by contrast, come from the current level's row.
    return row(db, id, at + 1).open;
}

std::string requirement_text(const GameState &game, std::string_view id) {
    const int64_t need = requirement(game, id);
    switch (def(game.data().get(), id).open_type) {
    case 5:
        return fill("Chaos Level Lv.%d Required", {need});
    case 6:
        return fill("Umbral Orb Lv.%d Required", {need});
    case 7:
        return fill("Altar %d Stars Required", {need});
    case 8:
        return fill("Wyrmblood Awakening %d Required", {need});
    default:
        return {};
    }
}

// With 5 rows, a count of 0 reads the first and a count of 9 the fifth. Without rows the default
// factor leaves chance and cost unchanged (success 1.0, factor 10 tenths).
const Factor &factor_row(const ContentDB *db, int64_t count) {
    static const Factor none;
    const std::vector<Factor> &all = doc(db).factors;
    if (all.empty())
        return none;
    return all[size_t(std::clamp<int64_t>(count, 0, int64_t(all.size()) - 1))];
}

double chance(const GameState &game, std::string_view id) {
    const ContentDB *db = game.data().get();
    const Entry e = statue(game.state(), id, today(game));
    // In percent: a base of 4 with a success factor of 1.5 gives 6. The product is not held to 100
    // here.
    return row(db, id, e.level).prob * factor_row(db, e.count).success;
}

// The percent points today's prayers have added over the level's base: with a chance of 6 and a
// base of 4 it is 2.
double chance_bonus(const GameState &game, std::string_view id) {
    const ContentDB *db = game.data().get();
    return chance(game, id) - row(db, id, level(game.state(), id)).prob;
}

double cost(const GameState &game, std::string_view id) {
    const ContentDB *db = game.data().get();
    const Entry e = statue(game.state(), id, today(game));
    // The factor is in tenths and the result is rounded down: 125 at factor 13 is 162.5, so 162 is
    // charged.
    return std::floor(row(db, id, e.level).cost * double(factor_row(db, e.count).factor) / 10.0);
}

Dict options_at(const ContentDB *db, std::string_view id, int64_t level) {
    Dict out;
    const std::vector<Row> &all = rows(db, id);
    const int64_t last = std::min<int64_t>(level, int64_t(all.size()));
    // Starts at 2 because level 1 is where every effigy begins and grants nothing. Two levels
    // giving option 4 a value of 1.5 each leave "4" at 3.0.
    for (int64_t l = 2; l <= last; ++l) {
        const Row &r = all[size_t(l - 1)];
        if (r.option <= 0)
            continue;
        const std::string key = std::to_string(r.option);
        out[key] = json::num(out, key) + r.value;
    }
    return out;
}

// Options are matched to stats through the table, so different option numbers, or different
// effigies, that name the same stat add up under one key.
Dict totals(const ContentDB *db, const Dict &state) {
    Dict out;
    if (!state.contains(KEY))
        return out;
    const Content &c = doc(db);
    for (const Statue &s : c.statues) {
        for (const auto &kv : options_at(db, s.id, level(state, s.id))) {
            int64_t number = 0;
            // The keys were written by `options_at` with `std::to_string`, so they parse back in
            // full.
            std::from_chars(kv.key().data(), kv.key().data() + kv.key().size(), number);
            const auto it = c.options.find(number);
            if (it == c.options.end() || it->second.stat.empty())
                continue;
            out[it->second.stat] =
                json::num(out, it->second.stat) + json::number_of(kv.value()).value_or(0.0);
        }
    }
    return out;
}

// Sums every effigy again on each call. Code that needs several stats should call `totals` once
// and read from that.
double bonus(const ContentDB *db, const Dict &state, std::string_view stat) {
    return json::num(totals(db, state), stat);
}

std::string option_label(const ContentDB *db, int64_t option) {
    const Content &c = doc(db);
    const auto it = c.options.find(option);
    return it == c.options.end() || it->second.label.empty() ? std::to_string(option) : it->second.label;
}

void apply_to_stats(HeroStats &stats, const ContentDB *db, const Dict &state) {
    Dict sums = totals(db, state);
    if (!sums.empty()) {
        // The totals are in percent points and the stat fields are fractions, so 12 adds 0.12.
        // Adding, not assigning, keeps what earlier steps put there.
        for (const auto &[element, field] : ELEMENT_FRACTIONS)
            if (const double v = json::num(sums, "amplify_" + std::string(element)); v > 0.0)
                stats.orb_amplify.*field += v / 100.0;
        stats.witness_skill_damage += json::num(sums, "amplify_skill") / 100.0;
    }
    // Comes last because the move empties `sums`. It is stored even when empty, so totals from an
    // earlier calculation do not linger.
    stats.sealed_shrine = std::move(sums);
}

// The checks build on each other: `statues` must be known to be a record before it is walked, and
// a level must lie in the table before its row gives the progress limit.
bool valid(const Dict &state, SaveCheck &check) {
    const Content &c = doc(check.data);
    return feature_kit::valid_record(state, KEY, c.loaded, check, [&](const Dict &r) {
        using validator_kit::whole_in;
        if (!whole_in(r.if_contains("version"), 1, 1))
            return validator_kit::fail(check, KEY, "version must be 1");
        if (!whole_in(r.if_contains("revision"), 0, double(REVISION_CAP)))
            return validator_kit::fail(check, KEY, "revision must be a whole number from 0 to 1e15");
        if (!validator_kit::is_record(r.if_contains("statues")))
            return validator_kit::fail(check, KEY, "statues must be a record");
        for (const auto &kv : r.at("statues").get_object()) {
            // An effigy the table no longer has is kept as it is and read by nothing.
            const int64_t top = int64_t(rows(check.data, kv.key()).size());
            if (top == 0)
                continue;
            const Dict *entry = kv.value().if_object();
            if (!entry)
                return validator_kit::fail(check, KEY, "an effigy's entry must be a record");
            if (!whole_in(entry->if_contains("level"), 1, double(top)))
                return validator_kit::fail(check, KEY, "level must lie within the effigy's levels");
            const double max = double(row(check.data, kv.key(), json::whole(*entry, "level")).max);
            // A limit of 20 allows 0 to 19, and a limit of 1 allows only 0. A record that has
            // reached the limit should already have gone up a level.
            if (!whole_in(entry->if_contains("progress"), 0, std::max(0.0, max - 1.0)))
                return validator_kit::fail(check, KEY, "progress must stay below the level's limit");
            if (!whole_in(entry->if_contains("count"), 0, double(COUNT_CAP)))
                return validator_kit::fail(check, KEY, "count must be a whole number from 0 to 1e9");
            if (!whole_in(entry->if_contains("day"), -1, 1e9))
                return validator_kit::fail(check, KEY, "day must be a whole number from -1 to 1e9");
        }
        return true;
    });
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, game.data().get(), game.state());
}

// Works from the saved state, not from `stats.sealed_shrine`, so it does not depend on whether the
// stat step has run.
Dict stat_reading(const GameState &game) {
    return totals(game.data().get(), game.state());
}

} // namespace sealed_shrine

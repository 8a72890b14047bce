// The Grave Salt economy, the rune drops and the altar of `runes`: prices, the six crafting
// operations, the drop hooks on their one saved stream and the altar draw on its own.

#include "relics/runes.h"

#include "base/digest.h"
#include "base/format.h"
#include "base/rng.h"
#include "base/validator_kit.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_summons.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace runes {

namespace {

// Numbers from `lo` to `hi`; a bad entry is reported and leaves `out` as it was.
void re_reals(const content_error::Fields &f, std::string_view key, std::vector<double> &out, double lo,
              double hi) {
    const List *list = f.list(key, true);
    if (!list)
        return;
    // Entries gather here and are moved into `out` after the last one passes, so an error halfway
    // through the list cannot leave a mixture of old and new numbers.
    std::vector<double> read;
    for (const Value &v : *list) {
        if (!validator_kit::number_in(&v, lo, hi)) {
            f.fail(key, "not a list of numbers from 0");
            return;
        }
        read.push_back(json::finite_of(&v).value_or(0.0));
    }
    out = std::move(read);
}

// `weights` and `tiers` run in parallel: entry i of one belongs to entry i of the other, and
// re_pick_rune relies on that pairing. The upper bound is held at 1 or more, so the range stays
// valid even when the catalogue has no tiers. The two lists are read from `f` itself; re_pick_at
// does the same for a table nested under a key.
void re_pick(const content_error::Fields &f, Pick &out, int64_t max_tier) {
    re_reals(f, "weights", out.weights, 0.0, 1e12);
    f.wholes("tiers", out.tiers, 1, std::max<int64_t>(1, max_tier));
    if (out.weights.size() != out.tiers.size() || out.tiers.empty())
        f.fail("tiers", "needs one tier for each weight");
}

void re_pick_at(const content_error::Fields &f, std::string_view key, Pick &out, int64_t max_tier) {
    if (const std::optional<content_error::Fields> sub = f.record(key, true))
        re_pick(*sub, out, max_tier);
}

// A probability from 0 to 1, later compared as `rng.randf() < chance`, so 0 turns that roll off.
void re_chance(const content_error::Fields &f, std::string_view key, double &out) {
    f.real(key, out, 0.0, 1.0, true);
}

void re_salt(const content_error::Fields &f, std::string_view key, int64_t &out) {
    f.whole(key, out, 0, LIMIT, true);
}

// The shared part of the warden and weekly prizes: Grave Salt, a chance that picks between two
// tables, and the tables themselves. re_draw_prize makes the matching draw.
void re_prize(const content_error::Fields &f, Drops::Prize &p, int64_t tiers) {
    re_salt(f, "salt", p.salt);
    re_chance(f, "legendary_chance", p.legendary_chance);
    re_pick_at(f, "high", p.high, tiers);
    re_pick_at(f, "legendary", p.legendary, tiers);
}

// Each section is read on its own, so one that is absent leaves its part of `d` as it was and the
// others still load. `tiers` is the highest tier a table may name.
void re_load_drops(const content_error::Fields &top, Drops &d, int64_t tiers) {
    const std::optional<content_error::Fields> drops = top.record("drops", true);
    if (!drops)
        return;
    if (const std::optional<content_error::Fields> f = drops->record("field", true)) {
        re_chance(*f, "chance_base", d.field.chance_base);
        re_chance(*f, "chance_per_stage", d.field.chance_per_stage);
        re_chance(*f, "chance_cap", d.field.chance_cap);
        // Rows keep their order in the document, and on_kill takes the last one whose `from` is
        // not above the stage. They therefore need to be listed by rising `from`, or a later row
        // with a low `from` would win over a better match.
        const List *rows = f->each_record("by_stage", true, [&](size_t, const content_error::Fields &row) {
            Pick p;
            re_pick(row, p, tiers);
            row.whole("from", p.from, 1, LIMIT, true);
            d.field.by_stage.push_back(std::move(p));
        });
        if (rows && rows->empty())
            f->fail("by_stage", "needs at least one table");
    }
    if (const std::optional<content_error::Fields> f = drops->record("first_clear", true)) {
        re_salt(*f, "salt_base", d.first_clear.salt_base);
        re_salt(*f, "salt_per_100_stages", d.first_clear.salt_per_100_stages);
        re_salt(*f, "salt_cap", d.first_clear.salt_cap);
        re_chance(*f, "rune_chance", d.first_clear.rune_chance);
        // The weights and tiers of a first clear sit directly in this section, beside its Salt
        // fields, so the section itself is passed and no nested key is read.
        re_pick(*f, d.first_clear.pick, tiers);
    }
    if (const std::optional<content_error::Fields> f = drops->record("region_boss", true)) {
        re_salt(*f, "salt", d.region_boss.salt);
        // A number of runes and not a rune index: on_stage_clear loops this many times, which is
        // why it is bounded at 100.
        f->whole("first_rune", d.region_boss.first_rune, 0, 100, true);
        re_chance(*f, "first_high_chance", d.region_boss.first_high_chance);
        re_chance(*f, "repeat_chance", d.region_boss.repeat_chance);
        re_pick_at(*f, "mid", d.region_boss.mid, tiers);
        re_pick_at(*f, "high", d.region_boss.high, tiers);
    }
    if (const std::optional<content_error::Fields> f = drops->record("warden", true)) {
        // Empty in a game without the warden's boss or the weekly dungeon: that drop is then off.
        if (f->present("boss_id", true))
            f->text("boss_id", d.warden.boss_id, false, true);
        f->whole("first_rune", d.warden.first_rune, 0, 100, true);
        re_prize(*f, d.warden, tiers);
    }
    if (const std::optional<content_error::Fields> f = drops->record("dungeon", true)) {
        re_salt(*f, "salt_success", d.dungeon.salt_success);
        re_salt(*f, "salt_fail", d.dungeon.salt_fail);
        re_chance(*f, "chance_success", d.dungeon.chance_success);
        re_chance(*f, "chance_fail", d.dungeon.chance_fail);
        re_pick_at(*f, "mid", d.dungeon.mid, tiers);
    }
    if (const std::optional<content_error::Fields> f = drops->record("weekly", true)) {
        if (f->present("dungeon", true))
            f->text("dungeon", d.weekly.dungeon, false, true);
        re_prize(*f, d.weekly, tiers);
    }
    if (const std::optional<content_error::Fields> f = drops->record("mine", true)) {
        re_chance(*f, "chance", d.mine.chance);
        re_salt(*f, "salt", d.mine.salt);
        re_pick_at(*f, "mid", d.mine.mid, tiers);
    }
    if (const std::optional<content_error::Fields> f = drops->record("daily", true))
        re_salt(*f, "salt", d.daily_salt);
}

// Takes the whole Content because the three pity limits live there and not in Altar, and because
// the highest tier must already be known to bound the rows and the pity tiers.
void re_load_altar(const content_error::Fields &top, Content &c) {
    const std::optional<content_error::Fields> sub = top.record("altar", true);
    if (!sub)
        return;
    const content_error::Fields &f = *sub;
    Altar &a = c.altar;
    const int64_t tiers = std::max<int64_t>(1, c.max_tier());
    f.wholes("counts", a.counts, 1, 1000);
    f.whole("diamond_cost", a.diamond_cost, 0, LIMIT, true);
    // summon rolls from 0 to `weight_total` - 1, so the total must be at least 1 for that range to
    // hold a number. It is a setting of its own and is not derived from the rows below.
    f.whole("weight_total", a.weight_total, 1, LIMIT, true);
    if (f.present("level_draws", true)) {
        f.wholes("level_draws", a.level_draws, 1, LIMIT);
        // altar_view treats level_draws[level] as the next threshold ahead, which is true only
        // when the thresholds are in ascending order.
        if (!std::is_sorted(a.level_draws.begin(), a.level_draws.end()))
            f.fail("level_draws", "must rise");
    }
    if (const List *levels = f.list("weights_by_level", true)) {
        for (size_t i = 0; i < levels->size(); ++i) {
            const std::string where = f.where + fill("weights_by_level[%d]", {int64_t(i)});
            std::vector<int64_t> weights;
            const List *row = (*levels)[i].if_array();
            // An entry that is not a whole number in range is left out, so the size comparison
            // below catches it along with a row that is no list. A row may be shorter than the
            // tier count; the tiers it leaves out can then come only from a pity raise.
            for (size_t k = 0; row && k < row->size(); ++k)
                if (validator_kit::whole_in(&(*row)[k], 0.0, double(LIMIT)))
                    weights.push_back(json::whole((*row)[k]));
            if (!row || weights.size() != row->size() || int64_t(weights.size()) > tiers)
                f.errors.push_back(content_error::line(
                    f.path, where, "not a list of whole weights, one at most for each tier"));
            // Added even when the row was reported, so that an index in this list stays equal to
            // the altar level it belongs to.
            a.weights_by_level.push_back(std::move(weights));
        }
        // Thresholds separate levels: with level_draws of {50, 200} the altar has levels 0, 1 and
        // 2 and needs three rows.
        if (levels->size() != a.level_draws.size() + 1)
            f.fail("weights_by_level", "needs one list more than level_draws");
    }
    // A limit of n raises the nth draw in a row that misses the tier. Limits of 0 and 1 do not
    // switch the raise off: a counter at 0 already meets them, so each draw is lifted to the
    // minimum tier.
    f.whole("pity_limit", c.pity_limit, 0, LIMIT, true);
    f.whole("high_pity_limit", c.high_pity_limit, 0, LIMIT, true);
    f.whole("legendary_pity_limit", c.legendary_pity_limit, 0, LIMIT, true);
    f.whole("pity_min_tier", a.pity_min_tier, 1, tiers, true);
    f.whole("high_pity_min_tier", a.high_pity_min_tier, 1, tiers, true);
    f.whole("legendary_pity_min_tier", a.legendary_pity_min_tier, 1, tiers, true);
}

// Rounds a computed price down to a whole number within 0 and LIMIT. The comparisons come before
// the cast because converting a double outside the int64_t range is undefined; a power that grew
// to infinity ends as LIMIT.
int64_t re_capped(double v) {
    return v >= double(LIMIT) ? LIMIT : v <= 0.0 ? 0 : int64_t(std::floor(v));
}

// Sums two amounts and stops at LIMIT. A negative argument counts as 0, so re_add(-5, 3) is 3 and
// the function cannot be used to subtract; charges use a plain minus after their check. The sum is
// formed before the cap, so LIMIT + LIMIT has to fit in int64_t.
int64_t re_add(int64_t a, int64_t b) {
    return std::min(LIMIT, std::max<int64_t>(0, a) + std::max<int64_t>(0, b));
}

// The crafting functions return this ahead of _commit, so whatever was already changed in their
// local `next` is dropped with it.
Dict re_refuse(GameState &game, const std::string &message) {
    return game.result(false, message);
}

// Membership test over the record's `awakened` list; entries that are not strings are passed over.
bool re_awakened(const Dict &record, std::string_view word_id) {
    for (const Value &v : json::list(record, "awakened"))
        if (v.is_string() && v.get_string() == word_id)
            return true;
    return false;
}

// The drop stream saved in `record`, a fresh one seeded from the hint while none is saved.
Rng re_stream(const Dict &record, int64_t hint) {
    // The hint matters just for the first seed. If the first hook to run is a kill at stage 12,
    // the stream starts from the hash of "morvane_runes_12"; from then on the saved state wins,
    // whatever hint a hook passes. A saved text that set_state_text rejects also leads to a fresh
    // seed.
    Rng rng;
    const std::string saved = json::text(json::rec(record, "drops"), "rng_state");
    if (saved.empty() || !rng.set_state_text(saved))
        rng = Rng(digest::fnv1a32(fill("morvane_runes_%d", {hint})));
    return rng;
}

// Must follow the last roll of a hook. Without it the next hook would load the old state and
// repeat the same rolls.
void re_keep_stream(Dict &record, const Rng &rng) {
    json::rec_mut(record, "drops")["rng_state"] = rng.state_text();
}

// Weighted draw of a tier, returned as the rune id of that tier. With weights {70, 25, 5}, tiers
// {2, 3, 4} and a randf of 0.8, the roll is 80; taking off 70 leaves 10, taking off 25 goes below
// 0, so tier 3 is chosen. An empty table gives an empty id and uses no roll, and re_pay skips such
// an id.
std::string re_pick_rune(const Content &c, Rng &rng, const Pick &table) {
    if (table.tiers.empty())
        return "";
    double total = 0.0;
    for (double w : table.weights)
        total += w;
    double roll = rng.randf() * total;
    for (size_t i = 0; i < table.weights.size() && i < table.tiers.size(); ++i) {
        roll -= table.weights[i];
        if (roll < 0.0)
            return c.by_tier(table.tiers[i]);
    }
    // Reached when no subtraction went below 0: all weights are 0, or rounding left a tiny
    // remainder. The last tier then stands in.
    return c.by_tier(table.tiers.back());
}

// One roll chooses the table and a second one, inside re_pick_rune, chooses the tier, so changing
// the order of these calls changes what a saved stream yields.
std::string re_draw_prize(const Content &c, Rng &rng, const Drops::Prize &p) {
    return rng.randf() < p.legendary_chance ? re_pick_rune(c, rng, p.legendary)
                                            : re_pick_rune(c, rng, p.high);
}

// Gate of the drop hooks. They answer a closed gate with an empty Dict and no message, whereas the
// crafting functions refuse with the unlock text.
bool re_open(const GameState &game) {
    return doc(game).enabled && unlocked(game);
}

// Pays the gains into `next`, keeps the stream and stores the record in the live state.
Dict re_pay(GameState &game, Dict next, const Rng &rng, const std::vector<std::string> &gained,
            int64_t salt) {
    // Lists just the ids that were really given, so the caller's message matches the bag. Empty
    // ids from an empty table are neither given nor reported.
    List ids;
    for (const std::string &id : gained)
        if (!id.empty()) {
            _give(next, id);
            ids.emplace_back(id);
        }
    // The parameter `salt` hides the function of that name here, hence _count. The balance stops
    // at LIMIT, while the Dict returned below names the full gain.
    next["salt"] = re_add(_count(next, "salt"), salt);
    re_keep_stream(next, rng);
    // The revision moves with a payment; re_nothing leaves it alone because nothing but the stream
    // has changed.
    next["revision"] = re_add(_count(next, "revision"), 1);
    game.state()[KEY] = std::move(next);
    return Dict{{"runes", std::move(ids)}, {"salt", salt}};
}

// A roll that gained nothing: only the stream moves.
Dict re_nothing(GameState &game, Dict next, const Rng &rng) {
    re_keep_stream(next, rng);
    game.state()[KEY] = std::move(next);
    return {};
}

// The bag and Grave Salt checks of a priced step, in that order, as the refusal; none when `next`
// can pay, which it then does.
std::optional<std::string> re_charge(Dict &next, std::string_view rune_id, const std::string &name,
                                     const Cost &cost, std::string_view copies_short,
                                     std::string_view salt_short) {
    // Both checks come before both deductions, so a refusal leaves `next` as it was. Callers must
    // first turn away a Cost with negative fields: a negative price would pass the balance check
    // and the subtraction would then add Grave Salt. `copies_short` is filled with the count and
    // the rune's name, `salt_short` with the amount alone.
    if (_count(json::rec(next, "bag"), rune_id) < cost.copies)
        return fill(copies_short, {cost.copies, name});
    if (salt(next) < cost.salt)
        return fill(salt_short, {cost.salt});
    // Some tempering levels cost Grave Salt but no copies, in which case the bag is left alone.
    if (cost.copies > 0)
        _take(next, rune_id, cost.copies);
    next["salt"] = salt(next) - cost.salt;
    return std::nullopt;
}

// One pity rule of the altar: the field of the altar record that counts the misses, the draw at
// which the raise falls due, and the lowest tier that both satisfies the rule and resets the
// count.
struct Counter {
    const char *key;
    int64_t limit;
    int64_t min_tier;
};

} // namespace

// Reads the prices, then the drops and the altar. `c.bands` and the tiers must already be loaded,
// since prices are looked up by band id and the lengths of the lists are checked against the
// highest tier.
void load_economy(const content_error::Fields &top, Content &c) {
    const int64_t tiers = c.max_tier();
    if (const std::optional<content_error::Fields> sub = top.record("tempering", true)) {
        const std::optional<content_error::Fields> copies = sub->record("copies", true);
        const std::optional<content_error::Fields> salt = sub->record("salt", true);
        for (const Band &b : c.bands) {
            if (const std::optional<content_error::Fields> f =
                    copies ? copies->record(b.id, true) : std::nullopt) {
                TemperCopies t;
                // `every` and `step` start at 1 because temper_cost divides by both.
                f->whole("every", t.every, 1, 1000, true);
                f->whole("base", t.base, 0, LIMIT, true);
                f->whole("step", t.step, 1, 1000, true);
                f->flag("skip_zero", t.skip_zero);
                c.temper_copies[b.id] = t;
            }
            std::vector<double> pair;
            if (salt) {
                re_reals(*salt, b.id, pair, 0.0, 1e12);
                // The pair is the price at level 0 and the factor for each further level; a factor
                // of 1 or more means the price does not fall as the level rises. A rejected pair
                // is not stored, and temper_cost then finds no price for the band.
                if (pair.size() != 2 || pair[1] < 1.0)
                    salt->fail(b.id, "needs a base and a growth of at least 1");
                else
                    c.temper_salt[b.id] = {pair[0], pair[1]};
            }
        }
    }
    // The top tier has nothing to combine into, so 7 tiers need 6 prices. The floor of 1 also
    // keeps a catalogue with no tiers from turning -1 into a huge size_t.
    const size_t combining = size_t(std::max<int64_t>(1, tiers - 1));
    if (const std::optional<content_error::Fields> f = top.record("combine", true)) {
        f->wholes("copies", c.combine_copies, 1, LIMIT);
        f->wholes("salt", c.combine_salt, 0, LIMIT);
        if (c.combine_copies.size() < combining || c.combine_salt.size() < combining)
            f->fail("copies", "needs a price for every tier but the last");
    }
    // The length is checked only if `wholes` returned true, so this message is not added for a
    // list that it turned down.
    if (top.wholes("shatter_salt", c.shatter_salt, 0, LIMIT) && c.shatter_salt.size() < size_t(tiers))
        top.fail("shatter_salt", "needs a value for every tier");
    if (const std::optional<content_error::Fields> f = top.record("transmute", true)) {
        if (const List *bands = f->list("bands", true))
            for (const Value &v : *bands) {
                // Unknown names are reported and not stored, so the Salt prices below are read for
                // catalogue bands alone. The bands have to be read first for that reason.
                const bool known =
                    v.is_string() && std::any_of(c.bands.begin(), c.bands.end(),
                                                 [&v](const Band &b) { return b.id == v.get_string(); });
                if (!known)
                    f->fail("bands", "names a band the catalogue does not have");
                else
                    c.transmute_bands.emplace_back(v.get_string());
            }
        f->whole("copies", c.transmute_copies, 1, LIMIT, true);
        if (const std::optional<content_error::Fields> salt = f->record("salt", true))
            for (const std::string &band : c.transmute_bands) {
                int64_t price = 0;
                salt->whole(band, price, 0, LIMIT, true);
                c.transmute_salt[band] = price;
            }
    }
    if (const std::optional<content_error::Fields> f = top.record("resonance", true)) {
        f->wholes("salt", c.resonance_salt, 0, LIMIT);
        // A growth of at least 1 keeps the prices beyond the table from dropping below its last
        // entry.
        f->real("growth_after_table", c.resonance_growth, 1.0, 100.0);
    }
    re_load_drops(top, c.drops, tiers);
    re_load_altar(top, c);
}

// The weekly dungeon is checked by the dungeon catalogue, which the runes cannot see.
void resolve(const ContentDB &db, const void *loaded, std::vector<std::string> &errors) {
    // This check needs the bosses of `db`, so it stands apart from load_economy, which has just
    // the runes' own document. `loaded` arrives untyped and must hold a Content. An empty boss id
    // means the warden drop is off and is not looked up.
    const Content &c = content_document::of<Content>(loaded);
    if (!c.drops.warden.boss_id.empty() && !db.bosses.contains(c.drops.warden.boss_id))
        errors.push_back(
            content_error::line(PATH, "drops.warden.boss_id", fill("no boss %s", {c.drops.warden.boss_id})));
}

// Prices.

Cost temper_cost(const Content &c, std::string_view rune_id, int64_t level) {
    // Price of the step from `level` to `level` + 1. An unknown rune, a level outside 0 to
    // `max_level` - 1 or a band without prices gives a default Cost, which temper recognises by
    // its negative Salt.
    const Rune *r = c.rune(rune_id);
    if (!r || level < 0 || level >= c.max_level)
        return {};
    const auto copies = c.temper_copies.find(r->band);
    const auto salt = c.temper_salt.find(r->band);
    if (copies == c.temper_copies.end() || salt == c.temper_salt.end())
        return {};
    const TemperCopies &t = copies->second;
    Cost cost{0, 0};
    // Copies are asked for at each multiple of `every`, and the number grows by one per `step`
    // levels. With every 3, base 1 and step 5, level 6 needs 1 + 6/5 = 2 copies and level 7 needs
    // none. `skip_zero` frees level 0, which would otherwise count as a multiple.
    if (level % t.every == 0 && !(t.skip_zero && level == 0))
        cost.copies = re_add(t.base, level / t.step);
    // Geometric growth, rounded down: base 10 and growth 1.5 at level 3 give 10 * 3.375 = 33.75,
    // so 33.
    cost.salt = re_capped(salt->second.first * std::pow(salt->second.second, double(level)));
    return cost;
}

Cost combine_cost(const Content &c, std::string_view rune_id) {
    const Rune *r = c.rune(rune_id);
    // Tiers count from 1 and the price lists from 0, so a tier 3 rune pays entry 2. An unknown
    // rune becomes tier 0 and takes the same exit as the top tier.
    const int64_t t = r ? r->tier : 0;
    if (t <= 0 || t >= c.max_tier() || size_t(t) > c.combine_copies.size() ||
        size_t(t) > c.combine_salt.size())
        return {};
    return {c.combine_copies[size_t(t - 1)], c.combine_salt[size_t(t - 1)]};
}

Cost transmute_cost(const Content &c, std::string_view rune_id) {
    const Rune *r = c.rune(rune_id);
    if (!r ||
        std::find(c.transmute_bands.begin(), c.transmute_bands.end(), r->band) == c.transmute_bands.end())
        return {};
    const auto salt = c.transmute_salt.find(r->band);
    // The number of copies is the same for all bands and the Grave Salt depends on the band of the
    // rune given up. A listed band without a stored price costs no Salt.
    return {c.transmute_copies, salt == c.transmute_salt.end() ? 0 : salt->second};
}

int64_t shatter_value(const Content &c, std::string_view rune_id) {
    const Rune *r = c.rune(rune_id);
    // An unknown rune or a tier beyond the table is worth 0, so shatter can multiply the result
    // without a further check.
    if (!r || r->tier < 1 || size_t(r->tier) > c.shatter_salt.size())
        return 0;
    return c.shatter_salt[size_t(r->tier - 1)];
}

int64_t reforge_cost(const Content &c, const Dict &record) {
    // The count of reforgings already done is the index of the next price, and -1 says that the
    // table is used up.
    const int64_t done = _count(record, "reforge");
    return done < int64_t(c.reforge_salt.size()) ? c.reforge_salt[size_t(done)] : -1;
}

int64_t resonance_cost(const Content &c, int64_t rank) {
    if (rank < 0)
        return -1;
    const int64_t table = int64_t(c.resonance_salt.size());
    // Prices come from the table first and then grow from its last entry. With {100, 200, 400} and
    // a growth of 1.5, rank 2 costs 400, rank 3 costs 600 and rank 4 costs 900.
    if (rank < table)
        return c.resonance_salt[size_t(rank)];
    // The check for an empty table also protects `back()` below, which needs at least one entry.
    if (rank >= c.resonance_max || table == 0)
        return -1;
    return re_capped(double(c.resonance_salt.back()) *
                     std::pow(c.resonance_growth, double(rank - table + 1)));
}

// Crafting.

Dict combine(GameState &game, std::string_view rune_id) {
    if (!unlocked(game))
        return re_refuse(game, unlock_text(game));
    // The pattern shared by the crafting functions: edit the local `next`, refuse by returning
    // before anything is handed over, and pass the finished record to _commit.
    Dict next = _start(game);
    const Content &c = doc(game);
    const Rune *r = c.rune(rune_id);
    const Cost cost = combine_cost(c, rune_id);
    if (!r || cost.salt < 0)
        return re_refuse(game, "This rune cannot be combined further.");
    if (const auto no = re_charge(next, rune_id, r->name, cost, "Combining needs %d %s runes.",
                                  "Combining needs %d Grave Salt."))
        return re_refuse(game, *no);
    // The next tier lies within the catalogue because combine_cost has already turned the top tier
    // away. `made` is used unchecked, so the catalogue must have a rune for each tier. It points
    // into the content and not into `next`, so its name can still be read once `next` is moved.
    const Rune *made = c.rune(c.by_tier(r->tier + 1));
    _give(next, made->id);
    return _commit(game, std::move(next), fill("%s rune forged.", {made->name}), Dict{{"rune", made->id}});
}

Dict temper(GameState &game, std::string_view rune_id) {
    if (!unlocked(game))
        return re_refuse(game, unlock_text(game));
    Dict next = _start(game);
    const Content &c = doc(game);
    const Rune *r = c.rune(rune_id);
    const int64_t level = mastery(next, rune_id);
    const Cost cost = temper_cost(c, rune_id, level);
    if (!r || cost.salt < 0)
        return re_refuse(game, "This rune cannot be tempered further.");
    if (const auto no = re_charge(next, rune_id, r->name, cost, "Tempering needs %d spare %s runes.",
                                  "Tempering needs %d Grave Salt."))
        return re_refuse(game, *no);
    // Mastery is stored under the rune id, so tempering raises the rune as a kind and not one copy
    // in the bag.
    json::rec_mut(next, "mastery")[rune_id] = level + 1;
    return _commit(game, std::move(next), fill("%s tempered to %d.", {r->name, level + 1}));
}

Dict shatter(GameState &game, std::string_view rune_id, int64_t count) {
    if (!unlocked(game))
        return re_refuse(game, unlock_text(game));
    Dict next = _start(game);
    const Content &c = doc(game);
    // The test for `count` <= 0 matters as much as the bag check: a negative count would pass as
    // being held.
    if (!c.rune(rune_id) || count <= 0 || _count(json::rec(next, "bag"), rune_id) < count)
        return re_refuse(game, "You have no such rune to shatter.");
    const int64_t each = shatter_value(c, rune_id);
    // The division tests for overflow before the product is formed, and `each` > 0 keeps it from
    // dividing by 0. If LIMIT were 1000, 40 runes worth 30 each would exceed 1000/30 = 33 and pay
    // LIMIT.
    const int64_t gain = each > 0 && count > LIMIT / each ? LIMIT : each * count;
    _take(next, rune_id, count);
    next["salt"] = re_add(salt(next), gain);
    return _commit(game, std::move(next), fill("+%d Grave Salt.", {gain}), Dict{{"salt", gain}});
}

Dict transmute(GameState &game, std::string_view rune_id, std::string_view target_id) {
    if (!unlocked(game))
        return re_refuse(game, unlock_text(game));
    Dict next = _start(game);
    const Content &c = doc(game);
    const Rune *from = c.rune(rune_id);
    const Rune *to = c.rune(target_id);
    const Cost cost = transmute_cost(c, rune_id);
    // Negative copies mark a rune that has no transmute price. Both pointers come from the same
    // catalogue, so comparing them is enough to turn away a rune exchanged for itself, which would
    // merely burn copies.
    if (!from || cost.copies < 0 || !to || to->band != from->band || to == from)
        return re_refuse(game, "Only high and legendary runes transmute, within their band.");
    if (const auto no = re_charge(next, rune_id, from->name, cost, "Transmuting needs %d %s runes.",
                                  "Transmuting needs %d Grave Salt."))
        return re_refuse(game, *no);
    // However many copies were paid, a single rune of the target comes back.
    _give(next, to->id);
    return _commit(game, std::move(next), fill("%s transmuted into %s.", {from->name, to->name}),
                   Dict{{"rune", to->id}});
}

Dict reforge(GameState &game) {
    if (!unlocked(game))
        return re_refuse(game, unlock_text(game));
    Dict next = _start(game);
    const int64_t price = reforge_cost(doc(game), next);
    // This has to precede the balance check: a price of -1 would count as affordable, and
    // subtracting it would add Grave Salt. resonate keeps the same order.
    if (price < 0)
        return re_refuse(game, "Every reforging is done.");
    if (salt(next) < price)
        return re_refuse(game, fill("Reforging needs %d Grave Salt.", {price}));
    next["salt"] = salt(next) - price;
    next["reforge"] = _count(next, "reforge") + 1;
    return _commit(game, std::move(next), "The blades take another socket.");
}

Dict resonate(GameState &game, std::string_view word_id) {
    if (!unlocked(game))
        return re_refuse(game, unlock_text(game));
    Dict next = _start(game);
    const Content &c = doc(game);
    const Word *w = c.word(word_id);
    if (!w || !re_awakened(next, word_id))
        return re_refuse(game, "Awaken this runeword first.");
    // The rank already reached is what selects the price, and it is kept per runeword, so each
    // word climbs the price list separately.
    const int64_t rank = resonance(next, word_id);
    const int64_t price = resonance_cost(c, rank);
    if (price < 0)
        return re_refuse(game, "This runeword cannot resonate further.");
    if (salt(next) < price)
        return re_refuse(game, fill("Resonance needs %d Grave Salt.", {price}));
    next["salt"] = salt(next) - price;
    json::rec_mut(next, "resonance")[word_id] = rank + 1;
    return _commit(game, std::move(next), fill("%s resonates (%d).", {w->name, rank + 1}));
}

// Drops. The hooks edit the live record only; their callers save.

Dict on_kill(GameState &game, int64_t stage) {
    if (!re_open(game))
        return {};
    ensure(game);
    const Drops::Field &f = doc(game).drops.field;
    // Rises in a straight line up to the cap. With base 0.01, 0.0001 per stage and a cap of 0.05,
    // stage 200 has 0.03 and stage 1000 stays at 0.05.
    const double chance = std::min(f.chance_cap, f.chance_base + f.chance_per_stage * double(stage));
    // Most kills drop nothing: roll on the live record and copy it only for a hit.
    if (Value *live = game.state().if_contains(KEY);
        live && live->is_object() && live->as_object().contains("drops")) {
        // On a miss the advanced stream is saved at once. On a hit `probe` is thrown away unsaved,
        // so the code below starts from the same state and rolls the same number again, which is
        // again a hit. Both calls must therefore use the same hint, or an unsaved stream would be
        // seeded in two ways.
        Rng probe = re_stream(live->as_object(), stage);
        if (probe.randf() >= chance) {
            re_keep_stream(live->as_object(), probe);
            return {};
        }
    }
    Dict next = _start(game);
    Rng rng = re_stream(next, stage);
    if (rng.randf() >= chance)
        return re_nothing(game, std::move(next), rng);
    // The first row is the fallback for a stage below its `from`. With rows from 1, 50 and 100,
    // stage 70 matches the first two and ends on the row from 50.
    const Pick *table = f.by_stage.empty() ? nullptr : &f.by_stage.front();
    for (const Pick &p : f.by_stage)
        if (p.from <= stage)
            table = &p;
    // Without any table the id is empty; re_pay then gives no rune but still keeps the stream.
    const std::string id = table ? re_pick_rune(doc(game), rng, *table) : std::string();
    return re_pay(game, std::move(next), rng, {id}, 0);
}

Dict on_stage_clear(GameState &game, int64_t stage, bool first, std::string_view terminal_kind,
                    std::string_view boss_id) {
    if (!re_open(game))
        return {};
    ensure(game);
    const Content &c = doc(game);
    const Drops &d = c.drops;
    Dict next = _start(game);
    Rng rng = re_stream(next, stage);
    std::vector<std::string> gained;
    int64_t salt_gain = 0;
    if (first) {
        // Counts whole hundreds of stages: base 50, 20 per hundred and stage 250 give 50 + 20 * 2
        // = 90. The cap covers this part alone; boss Salt is added on top of it.
        salt_gain = re_add(salt_gain, std::min(d.first_clear.salt_cap,
                                               re_add(d.first_clear.salt_base,
                                                      d.first_clear.salt_per_100_stages * (stage / 100))));
        if (rng.randf() < d.first_clear.rune_chance)
            gained.push_back(re_pick_rune(c, rng, d.first_clear.pick));
    }
    // Adds to the ordinary first clear above. The first win pays Salt, a fixed number of mid runes
    // and one chance at a high one; a repeat has one chance at a single mid rune and no Salt.
    if (terminal_kind == "region_boss") {
        if (first) {
            salt_gain = re_add(salt_gain, d.region_boss.salt);
            for (int64_t i = 0; i < d.region_boss.first_rune; ++i)
                gained.push_back(re_pick_rune(c, rng, d.region_boss.mid));
            if (rng.randf() < d.region_boss.first_high_chance)
                gained.push_back(re_pick_rune(c, rng, d.region_boss.high));
        } else if (rng.randf() < d.region_boss.repeat_chance) {
            gained.push_back(re_pick_rune(c, rng, d.region_boss.mid));
        }
    }
    // The test for an empty id is needed because, with the warden switched off, both ids are empty
    // and would compare equal, paying the prize on any first clear without a boss.
    if (first && !boss_id.empty() && boss_id == d.warden.boss_id) {
        salt_gain = re_add(salt_gain, d.warden.salt);
        for (int64_t i = 0; i < d.warden.first_rune; ++i)
            gained.push_back(re_draw_prize(c, rng, d.warden));
    }
    if (gained.empty() && salt_gain == 0)
        return re_nothing(game, std::move(next), rng);
    return re_pay(game, std::move(next), rng, gained, salt_gain);
}

Dict dungeon_drop(GameState &game, std::string_view dungeon_id, bool success) {
    if (!re_open(game))
        return {};
    ensure(game);
    const Content &c = doc(game);
    const Drops &d = c.drops;
    Dict next = _start(game);
    // A dungeon has no stage number to seed from, so the hash of its id serves as the hint.
    Rng rng = re_stream(next, int64_t(digest::fnv1a32(dungeon_id)));
    std::vector<std::string> gained;
    int64_t salt_gain = success ? d.dungeon.salt_success : d.dungeon.salt_fail;
    if (rng.randf() < (success ? d.dungeon.chance_success : d.dungeon.chance_fail))
        gained.push_back(re_pick_rune(c, rng, d.dungeon.mid));
    // The weekly dungeon pays its first run of each week, won or lost.
    if (!d.weekly.dungeon.empty() && dungeon_id == d.weekly.dungeon) {
        const int64_t now = week(game);
        Dict &drops = json::rec_mut(next, "drops");
        // The week is marked in the same `next` that carries the prize, so the two are stored
        // together. It sits beside the stream state, which re_keep_stream later writes without
        // touching the week. The weekly prize comes on top of the ordinary dungeon drop.
        if (json::whole(drops, "week", -1) != now) {
            drops["week"] = now;
            salt_gain = re_add(salt_gain, d.weekly.salt);
            gained.push_back(re_draw_prize(c, rng, d.weekly));
        }
    }
    // There is no re_nothing branch, because the Grave Salt belongs to the run itself and is paid
    // whether or not the rune roll hits.
    return re_pay(game, std::move(next), rng, gained, salt_gain);
}

Dict on_mine(GameState &game) {
    if (!re_open(game))
        return {};
    ensure(game);
    const Content &c = doc(game);
    Dict next = _start(game);
    // Mining supplies neither a stage nor an id, so the hint is a constant; it has an effect only
    // if no drop stream is saved yet.
    Rng rng = re_stream(next, 7);
    std::vector<std::string> gained;
    if (rng.randf() < c.drops.mine.chance)
        gained.push_back(re_pick_rune(c, rng, c.drops.mine.mid));
    return re_pay(game, std::move(next), rng, gained, c.drops.mine.salt);
}

// Turns a hook's result into one line such as "+Ash rune, 40 Grave Salt", with a single plus in
// front of the whole. A drop with nothing to show gives an empty text without the plus.
std::string drop_text(const GameState &game, const Dict &drop) {
    const Content &c = doc(game);
    std::string parts;
    auto add = [&parts](const std::string &part) {
        if (!parts.empty())
            parts += ", ";
        parts += part;
    };
    for (const Value &id : json::list(drop, "runes"))
        if (id.is_string()) {
            // An id the catalogue does not know is shown as it is, so the text still accounts for
            // the drop.
            const Rune *r = c.rune(id.get_string());
            add(fill("%s rune", {r ? r->name : std::string(id.get_string())}));
        }
    if (const int64_t gained = json::whole(drop, "salt"); gained > 0)
        add(fill("%d Grave Salt", {gained}));
    return parts.empty() ? parts : "+" + parts;
}

int64_t today(const GameState &game) {
    // A running day number that changes every 86400 seconds of the server clock. summon compares
    // it with the saved `free_day`.
    return int64_t(std::floor(server_time::unix_now(game) / 86400.0));
}

int64_t week(const GameState &game) {
    // Day 0 of the Unix count is a Thursday, so adding 3 makes weeks turn on Monday: day 3, a
    // Sunday, gives 6/7 = week 0, and day 4 gives 7/7 = week 1.
    return int64_t(std::floor(double(today(game) + 3) / 7.0));
}

// The altar.

int64_t altar_level(const Content &c, int64_t draws) {
    // The number of thresholds reached, counted from 0: with {50, 200}, 49 draws are level 0, 50
    // draws level 1 and 200 draws level 2.
    return int64_t(std::count_if(c.altar.level_draws.begin(), c.altar.level_draws.end(),
                                 [draws](int64_t at) { return draws >= at; }));
}

Dict altar_view(const GameState &game) {
    const Content &c = doc(game);
    const Dict record = view(game);
    const Dict &altar = json::rec(record, "altar");
    const int64_t draws = _count(altar, "draws");
    const int64_t level = altar_level(c, draws);
    const int64_t now = ad_summons::now(game);
    List weights;
    if (!c.altar.weights_by_level.empty())
        for (int64_t w :
             c.altar.weights_by_level[std::min(size_t(level), c.altar.weights_by_level.size() - 1)])
            weights.emplace_back(w);
    // The level is shown from 1, while the tables count from 0. As `level` thresholds have been
    // reached, the entry at that index is the next one, and the top level has none and shows null.
    return Dict{
        {"level", level + 1},
        {"draws", draws},
        {"next_level_at", level < int64_t(c.altar.level_draws.size())
                              ? Value(c.altar.level_draws[size_t(level)])
                              : Value(nullptr)},
        {"pity", _count(altar, "pity")},
        {"high_pity", _count(altar, "high_pity")},
        {"legendary_pity", _count(altar, "legendary_pity")},
        {"pity_limit", c.pity_limit},
        {"high_pity_limit", c.high_pity_limit},
        {"legendary_pity_limit", c.legendary_pity_limit},
        {"free_ready", ad_summons::rune_ready(game.state(), now)},
        {"free_left", ad_summons::rune_left(game.state(), now)},
        {"free_daily", ad_summons::RUNE_DAILY},
        {"free_wait", ad_summons::rune_wait(game.state(), now)},
        {"free_count", ad_summons::RUNE_PER_WATCH},
        {"cost", c.altar.diamond_cost},
        {"weights", std::move(weights)},
        {"diamond", std::max<int64_t>(0, json::whole(json::rec(game.state(), "wallets"), "diamond"))},
    };
}

// Pays for and draws a batch. The runes, the altar fields and the Salt are prepared in `next`, but
// the wallet and the advert mark live elsewhere in the state, so they are written directly ahead
// of _commit and put back by hand if it fails. A new early return after those writes would have to
// undo them too.
Dict summon(GameState &game, int64_t count, std::string_view funding) {
    if (!unlocked(game))
        return re_refuse(game, unlock_text(game));
    const Content &c = doc(game);
    const bool free = funding == "free";
    // A free offering has a fixed size, so the count passed by the caller is replaced and not
    // checked.
    if (free)
        count = ad_summons::RUNE_PER_WATCH;
    else if (std::find(c.altar.counts.begin(), c.altar.counts.end(), count) == c.altar.counts.end())
        return re_refuse(game, "Choose 1, 10 or 30 runes.");
    Dict next = _start(game);
    Dict altar = json::rec(next, "altar");
    int64_t daily = 0, cost = 0;
    std::optional<Value> kept_adverts;
    const int64_t now = ad_summons::now(game);
    if (free) {
        if (ad_summons::rune_left(game.state(), now) <= 0)
            return re_refuse(game, "Today's free offering is spent.");
        // Minutes are rounded up: a wait of 60 gives 1 and a wait of 61 gives 2, so the message
        // does not promise too early a time.
        if (const int64_t wait = ad_summons::rune_wait(game.state(), now); wait > 0)
            return re_refuse(game, fill(ad_summons::REFILLS, {(wait + 59) / 60}));
        // The first free offering of a day also brings the daily Grave Salt. The day is noted
        // after both refusals above and in the local `altar`, so a failed attempt does not use it
        // up.
        if (json::whole(altar, "free_day", -1) != today(game)) {
            daily = c.drops.daily_salt;
            altar["free_day"] = today(game);
        }
        Dict adverts;
        if (const Value *v = game.state().view().if_contains(ad_summons::KEY)) {
            // Kept for the rollback at the end. An empty optional records that the key did not
            // exist, in which case it is erased again and not set to some value.
            kept_adverts = *v;
            adverts[ad_summons::KEY] = *v;
        }
        ad_summons::mark_rune(adverts, now);
        game.state()[ad_summons::KEY] = adverts[ad_summons::KEY];
    } else if (funding == "diamond") {
        // Tests by division before multiplying, so a large count cannot overflow; such a price
        // becomes LIMIT.
        cost = c.altar.diamond_cost > 0 && count > LIMIT / c.altar.diamond_cost
                   ? LIMIT
                   : c.altar.diamond_cost * count;
        if (json::whole(json::rec(game.state(), "wallets"), "diamond") < cost)
            return re_refuse(game, fill("Requires %d Diamond.", {cost}));
    } else {
        return re_refuse(game, "Choose how to pay.");
    }

    // The altar has its own stream, saved in its own record, so drops do not shift its results.
    // Its first seed is taken from the game's generator.
    Rng rng;
    const std::string saved = json::text(altar, "rng_state");
    if (saved.empty() || !rng.set_state_text(saved))
        rng = Rng(game.rng().randi());
    const Counter counters[] = {{"legendary_pity", c.legendary_pity_limit, c.altar.legendary_pity_min_tier},
                                {"high_pity", c.high_pity_limit, c.altar.high_pity_min_tier},
                                {"pity", c.pity_limit, c.altar.pity_min_tier}};
    List drawn;
    for (int64_t i = 0; i < count; ++i) {
        // Read anew for each rune, so a batch can cross a level. With a threshold at 50 and 45
        // draws made, the first five of ten runes use the old weights and the other five the new
        // ones.
        const int64_t draws = _count(altar, "draws");
        const std::vector<int64_t> *weights = nullptr;
        if (!c.altar.weights_by_level.empty())
            weights = &c.altar.weights_by_level[std::min(size_t(altar_level(c, draws)),
                                                         c.altar.weights_by_level.size() - 1)];
        // The tier is the first whose running sum exceeds the roll. With {700, 250, 50} and a
        // total of 1000, roll 699 is tier 1, 700 is tier 2 and 950 is tier 3. A roll beyond the
        // sum of the row stays at tier 1.
        const int64_t roll = rng.randi_range(0, c.altar.weight_total - 1);
        int64_t tier = 1, running = 0;
        for (size_t k = 0; weights && k < weights->size(); ++k) {
            running += (*weights)[k];
            if (running > roll) {
                tier = int64_t(k) + 1;
                break;
            }
        }
        // With a limit of 10 and 9 misses counted, 9 + 1 reaches the limit and the tenth draw is
        // raised. A tier is only ever lifted, so when several rules fall due the highest minimum
        // holds, whatever their order.
        for (const Counter &n : counters)
            if (_count(altar, n.key) + 1 >= n.limit && tier < n.min_tier)
                tier = n.min_tier;
        // A separate pass, so that the counters judge the final tier. A raised or lucky high draw
        // resets each counter whose minimum it reaches and adds a miss to the others.
        for (const Counter &n : counters)
            altar[n.key] = tier >= n.min_tier ? 0 : _count(altar, n.key) + 1;
        altar["draws"] = re_add(draws, 1);
        const std::string id = c.by_tier(tier);
        _give(next, id);
        drawn.emplace_back(id);
    }
    // Saved after the last roll of the batch, so the next summon continues where this one stopped.
    altar["rng_state"] = rng.state_text();
    next["altar"] = std::move(altar);
    next["salt"] = re_add(salt(next), daily);
    Dict &wallets = game.state().rec_mut("wallets");
    // The balance before payment, from which a failed commit is restored.
    const int64_t held = json::whole(wallets, "diamond");
    if (cost > 0)
        wallets["diamond"] = held - cost;
    Dict r = _commit(game, std::move(next), "The altar answers.",
                     Dict{{"runes", std::move(drawn)}, {"salt", daily}});
    if (!json::flag(r, "ok")) {
        // The wallet is looked up again here, so restoring it does not depend on the earlier
        // reference outliving _commit.
        if (cost > 0)
            game.state().rec_mut("wallets")["diamond"] = held;
        if (free) {
            if (kept_adverts)
                game.state()[ad_summons::KEY] = *kept_adverts;
            else
                game.state().erase(ad_summons::KEY);
        }
        return r;
    }
    // Reported after a successful commit alone, so a batch that was rolled back leaves no spending
    // entry. A free offering is reported with a cost of 0.
    game.analytics().spend("diamond", cost, "rune_summon");
    return r;
}

} // namespace runes

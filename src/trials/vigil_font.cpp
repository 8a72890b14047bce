/*
 * Keeps the Font's saved oil, basin levels and awakening progress, and turns the basin levels into
 * hero stats. credit adds oil; raise spends it on a basin and awaken_offer on a crystal's points,
 * both with a snapshot taken before the write and a commit after it. The record under KEY is
 * shared by them all: writers edit a copy, raise the revision and put the copy back whole. valid
 * holds a save to the limits these writers keep, so a change on one side needs the other.
 */
#include "trials/vigil_font.h"

#include "base/digest.h"
#include "base/find_row.h"
#include "base/format.h"
#include "base/rng.h"
#include "base/validator_kit.h"
#include "companions/companions_v2.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "trials/dungeons.h"

#include <algorithm>
#include <cmath>

namespace vigil_font {

namespace {

constexpr double VF_STAT_MAX = 1e300;
constexpr std::string_view VF_SPIRITS = "bound_lanterns";

void vf_load_rows(const content_error::Fields &top, Content &c) {
    top.each_record("rows", true, [&](size_t, const content_error::Fields &f) {
        Basin b;
        f.text("id", b.id, true, false);
        f.text("name", b.name, true, false);
        f.text("effect", b.effect);
        f.real("per_level", b.per_level, 0.0, 1e6);
        f.whole("max_level", b.max_level, 0, 1'000'000, true);
        f.whole("unlock_depth", b.unlock_depth, 1, 1'000'000);
        f.real("cost_base", b.cost_base, 0.0, double(OIL_CAP), true);
        f.real("cost_growth", b.cost_growth, 0.0, 1e6, true);
        f.whole("soft_after", b.soft_after, 0, 1'000'000'000);
        // This default has to sit between the two reads: it needs the cost_growth just read, and a
        // row that names no soft_growth keeps it, so its price climbs at one rate throughout.
        b.soft_growth = b.cost_growth;
        f.real("soft_growth", b.soft_growth, 0.0, 1e6);
        if (!b.id.empty() && c.row(b.id))
            f.fail("id", "another basin has this id");
        c.rows.push_back(std::move(b));
    });
    top.flag("basins_retired", c.basins_retired);
}

void vf_load_awakening(const content_error::Fields &top, Content &c) {
    const Value *v = top.present("awakening");
    if (!v)
        return;
    if (!v->is_object()) {
        top.fail("awakening", "not a record");
        return;
    }
    Awakening &a = c.awakening;
    a.present = !v->get_object().empty();
    const content_error::Fields f{top.path, v->get_object(), "awakening.", top.errors};
    f.each_record("steps", false, [&](size_t, const content_error::Fields &s) {
        Step step;
        s.whole("gauge", step.gauge, 1, 1'000'000'000, true);
        s.whole("level_expand", step.level_expand, 0, 1'000'000, true);
        const List *points = s.list("choice_points", true);
        if (points) {
            // crystals shuffles exactly three values and awaken_offer takes choices 0 to 2, so any
            // other length is an error. ok turning false also stops the loop at the first bad
            // number.
            bool ok = points->size() == 3;
            for (size_t i = 0; ok && i < 3; ++i) {
                ok = validator_kit::whole_in(&(*points)[i], 1, 1'000'000'000);
                if (ok)
                    step.choice_points[i] = json::whole((*points)[i]);
            }
            if (!ok)
                s.fail("choice_points", "not three whole numbers from 1");
        }
        a.steps.push_back(step);
    });
    f.whole("max_level", a.max_level, 1, 1'000'000);
    f.whole("open_mythic_spirits", a.open_mythic_spirits, 0, 1'000'000);
    f.whole("clears_per_step", a.clears_per_step, 0, 1'000'000);
    f.whole("offering_oil_per_gauge_point", a.offering_oil_per_gauge_point, 0, 1'000'000);
    f.real("random_factor", a.random_factor, 0.0, 1.0);
}

const Dict *vf_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

int64_t vf_whole(const Dict &d, std::string_view key, int64_t lo, int64_t hi) {
    return std::clamp<int64_t>(json::whole(d, key), lo, hi);
}

int64_t vf_oil(const Dict &record) {
    return vf_whole(record, "oil", 0, OIL_CAP);
}

void vf_bump(Dict &record) {
    record["revision"] = std::min(REVISION_CAP, vf_whole(record, "revision", 0, REVISION_CAP) + 1);
}

// Null once step equals the number of steps, which is how a finished awakening is stored.
const Step *vf_current_step(const Awakening &a, const Dict &progress) {
    const int64_t s = json::whole(progress, "step");
    return s >= 0 && s < int64_t(a.steps.size()) ? &a.steps[size_t(s)] : nullptr;
}

// The crystals' generator for the saved state: the same text always seeds the same stream.
Rng vf_crystal_stream(const Dict &state, int64_t picks) {
    // Looking at the crystals changes neither input, so showing them and then taking one gives the
    // same three values. awaken_offer raises picks, and that brings a new seed.
    const std::string seed = fill("%s:font_awaken:%d", {json::text(state, "rng_state"), picks});
    return Rng(digest::fnv1a32(seed));
}

} // namespace

const Basin *Content::row(std::string_view id) const {
    return find_row::where(rows, &Basin::id, id);
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_into<Content>(files, PATH, errors,
                                             [&](const content_error::Fields &top, Content &content) {
                                                 vf_load_rows(top, content);
                                                 vf_load_awakening(top, content);
                                             });
}

Dict empty() {
    return Dict{{"version", 1}, {"revision", 0}, {"oil", 0}, {"earned", 0}, {"rows", Dict{}}};
}

Dict view(const Dict &state) {
    const Dict *record = vf_record(state);
    return record ? *record : empty();
}

// Basins.

int64_t level(const Dict &state, std::string_view id) {
    const Dict *record = vf_record(state);
    return record ? std::max<int64_t>(0, json::whole(json::rec(*record, "rows"), id)) : 0;
}

bool open(const ContentDB *db, const Dict &state, std::string_view id, int64_t depth) {
    const Basin *b = doc(db).row(id);
    const Dict *record = vf_record(state);
    // earned is a running total that spending leaves alone, so a basin stays open after the oil is
    // used up. Before the first oil is credited, nothing is open.
    return b && record && json::whole(*record, "earned") > 0 && depth >= b->unlock_depth;
}

int64_t price_at(const Basin &b, int64_t level) {
    // Levels up to soft_after grow by cost_growth and later ones by soft_growth. With base 100,
    // growth 2, soft_after 3 and soft_growth 1.5, the raise from level 5 costs 100 * 8 * 2.25 =
    // 1800.
    const int64_t hard = std::min(level, b.soft_after);
    const int64_t soft = std::max<int64_t>(0, level - b.soft_after);
    const double raw =
        b.cost_base * std::pow(b.cost_growth, double(hard)) * std::pow(b.soft_growth, double(soft));
    // Written as a negated <= so that NaN is caught along with infinity and prices above the cap.
    // vf_oil never exceeds OIL_CAP, so one more than that is a price nobody can pay, and the cast
    // below stays in range.
    if (!(raw <= double(OIL_CAP)))
        return OIL_CAP + 1;
    return int64_t(std::round(raw));
}

int64_t cost(const ContentDB *db, const Dict &state, std::string_view id) {
    const Basin *b = doc(db).row(id);
    return b ? price_at(*b, level(state, id)) : OIL_CAP + 1;
}

Dict raise(GameState &game, std::string_view id, int64_t depth) {
    const ContentDB *db = game.data().get();
    const Content &c = doc(db);
    const Basin *b = c.row(id);
    if (!b)
        return game.result(false, "Unknown basin.");
    if (c.basins_retired)
        return game.result(false, "The basins are sealed. Awaken the Font instead.");
    if (!open(db, game.state(), id, depth))
        return game.result(false, fill("Reach Grove depth %d first.", {b->unlock_depth}));
    const int64_t at = level(game.state(), id);
    if (at >= b->max_level)
        return game.result(false, "This basin is full.");
    const int64_t price = price_at(*b, at);
    Dict record = view(game.state());
    if (vf_oil(record) < price)
        return game.result(false, fill("Requires %d Lantern Oil.", {price}));
    // The snapshot has to come before the state is written. Until then record is a copy, so the
    // refusals above leave the game untouched.
    Dict snapshot = game.path_transaction_snapshot();
    record["oil"] = vf_oil(record) - price;
    json::rec_mut(record, "rows")[id] = at + 1;
    vf_bump(record);
    game.state()[KEY] = std::move(record);
    // Basin levels feed apply, so the stats are worked out again before the commit. credit and
    // awaken_offer change no basin level and do without this.
    game.recalculate();
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, SAVE_FAILED);
    return game.result(true, fill("%s rises.", {b->name}));
}

// Adds to both the spendable oil and the earned total, each held at OIL_CAP. It does not commit,
// so saving is left to the caller. Even an amount of 0 writes the record and raises the revision.
void credit(GameState &game, double oil) {
    const double gain = companions_v2::bonus(game, "oil_gain");
    // Rounds down after the bonus: 10 oil with a gain of 0.25 is 12.5 and credits 12. A gain that
    // is not finite counts as 0.
    double amount = std::floor(oil * (1.0 + (std::isfinite(gain) ? gain : 0.0)));
    if (!(amount > 0.0))
        amount = 0.0;
    const int64_t add = amount >= double(OIL_CAP) ? OIL_CAP : int64_t(amount);
    Dict record = view(game.state());
    record["oil"] = std::min(OIL_CAP, vf_oil(record) + add);
    record["earned"] = std::min(OIL_CAP, vf_whole(record, "earned", 0, OIL_CAP) + add);
    vf_bump(record);
    game.state()[KEY] = std::move(record);
}

// The awakening.

Dict awaken_view(const Dict &state) {
    Dict out{{"step", 0}, {"level", 0}, {"points", 0}, {"picks", 0}};
    const Dict *record = vf_record(state);
    if (!record)
        return out;
    const Dict &stored = json::rec(*record, "awaken");
    for (const char *k : {"step", "level", "points", "picks"})
        out[k] = std::max<int64_t>(0, json::whole(stored, k));
    return out;
}

int64_t level_expand(const ContentDB *db, const Dict &state) {
    const std::vector<Step> &steps = doc(db).awakening.steps;
    const int64_t s = json::whole(awaken_view(state), "step");
    if (s <= 0 || steps.empty())
        return 0;
    // step counts finished steps, so step 2 reads entry 1. The entries are totals, not increments:
    // the last finished one alone applies, and a step past the list uses the last entry.
    return steps[size_t(std::min<int64_t>(s, int64_t(steps.size())) - 1)].level_expand;
}

int64_t mythic_count(const Dict &state) {
    std::vector<std::string> seen;
    for (const auto &kv : json::rec(json::rec(state, VF_SPIRITS), "instances")) {
        const Dict *spirit = kv.value().if_object();
        // A spirit without a rarity is taken as 1 and does not qualify. Below, two instances with
        // one id count once.
        if (!spirit || json::whole(*spirit, "rarity", 1) < 5 || json::whole(*spirit, "awakening", 0) < 6)
            continue;
        std::string id = json::text(*spirit, "id");
        if (std::find(seen.begin(), seen.end(), id) == seen.end())
            seen.push_back(std::move(id));
    }
    return int64_t(seen.size());
}

int64_t grove_clears(const Dict &state) {
    return std::max<int64_t>(0, dungeons::level_of(state, "vigil_grove") - 1);
}

int64_t offering_cost(const ContentDB *db, const Dict &state) {
    const Awakening &a = doc(db).awakening;
    const Step *step = vf_current_step(a, awaken_view(state));
    return step ? step->gauge * a.offering_oil_per_gauge_point : 0;
}

// Answers the first reason that forbids an offering, or empty text when one may go ahead. The step
// check comes before the price because a finished awakening has a price of 0. awaken_offer relies
// on the empty answer: it means a current step exists, so crystals returns three values.
std::string awaken_block(const ContentDB *db, const Dict &state) {
    const Awakening &a = doc(db).awakening;
    if (!a.present)
        return "The Font cannot awaken in this build.";
    if (mythic_count(state) < a.open_mythic_spirits)
        return fill("Raise %d Spirits to Mythic to awaken the Font.", {a.open_mythic_spirits});
    const Dict progress = awaken_view(state);
    if (!vf_current_step(a, progress))
        return "The Font is fully awakened.";
    // step counts from 0, so with 5 clears a step the third step (step = 2) needs 15 clears in
    // total.
    const int64_t need = a.clears_per_step * (json::whole(progress, "step") + 1);
    if (grove_clears(state) < need)
        return fill("Cleanse the Vigil Grove %d times first.", {need});
    const int64_t price = offering_cost(db, state);
    if (vf_oil(view(state)) < price)
        return fill("Requires %d Lantern Oil.", {price});
    return "";
}

std::vector<int64_t> crystals(const ContentDB *db, const Dict &state) {
    const Awakening &a = doc(db).awakening;
    const Dict progress = awaken_view(state);
    const Step *step = vf_current_step(a, progress);
    if (!step)
        return {};
    Rng rng = vf_crystal_stream(state, json::whole(progress, "picks"));
    std::array<int64_t, 3> order = step->choice_points;
    // Shuffles from the last place down, so a crystal's position does not tell its size. The draw
    // order is part of the result: two draws for the shuffle, then one for each crystal. Changing
    // it changes the crystals that an existing save shows.
    for (int64_t i = int64_t(order.size()) - 1; i >= 1; --i)
        std::swap(order[size_t(i)], order[size_t(rng.randi_range(0, i))]);
    std::vector<int64_t> out;
    for (int64_t v : order) {
        // A factor of 0.2 moves 100 points to somewhere from 80 to 120; the floor of 1 keeps a
        // small crystal from rounding to nothing.
        const double r = rng.randf_range(-a.random_factor, a.random_factor);
        out.push_back(std::max<int64_t>(1, int64_t(std::round(double(v) * (1.0 + r)))));
    }
    return out;
}

Dict awaken_offer(GameState &game, int64_t choice) {
    const ContentDB *db = game.data().get();
    const Awakening &a = doc(db).awakening;
    if (choice < 0 || choice > 2)
        return game.result(false, "Choose a crystal.");
    if (const std::string block = awaken_block(db, game.state()); !block.empty())
        return game.result(false, block);
    // Must be read before picks rises, as the crystals are drawn from the saved state.
    const int64_t gained = crystals(db, game.state())[size_t(choice)];
    const int64_t price = offering_cost(db, game.state());
    Dict snapshot = game.path_transaction_snapshot();
    Dict record = view(game.state());
    Dict progress = awaken_view(game.state());
    record["oil"] = vf_oil(record) - price;
    int64_t step = json::whole(progress, "step");
    int64_t filled = std::min(json::whole(progress, "level"), a.max_level - 1);
    int64_t points = std::min<int64_t>(REVISION_CAP, json::whole(progress, "points") + gained);
    bool finished = false;
    const int64_t gauge = a.steps[size_t(step)].gauge;
    // A large crystal can fill several levels: 80 points plus 150 against a gauge of 100 is 230,
    // which gives two levels and leaves 30. The loader asks for a gauge of at least 1, and
    // finishing a step zeroes the points, so the loop ends there and does not run on into the next
    // step.
    while (points >= gauge) {
        points -= gauge;
        if (++filled >= a.max_level) {
            // The surplus past the end of a step is lost.
            ++step;
            filled = 0;
            points = 0;
            finished = true;
        }
    }
    progress["step"] = step;
    progress["level"] = filled;
    progress["points"] = points;
    progress["picks"] = std::min(REVISION_CAP, json::whole(progress, "picks") + 1);
    record["awaken"] = std::move(progress);
    vf_bump(record);
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, SAVE_FAILED);
    // level_expand reads the state just written, so the message shows the cap that the finished
    // step brings.
    const std::string message = finished ? fill("The Font awakens · step %d · Mythic Spirit Lv cap +%d",
                                                {step, level_expand(db, game.state())})
                                         : fill("+%d", {gained});
    return game.result(true, message, Dict{{"gained", gained}, {"step_finished", finished}});
}

// The validator.

bool valid(const Dict &state, SaveCheck &check) {
    const Content &c = doc(check.data);
    if (!validator_kit::configured_record_or_absent(state, KEY, c.loaded, check))
        return false;
    const Dict *r = vf_record(state);
    if (!r)
        return true;
    using validator_kit::whole_in;
    if (!whole_in(r->if_contains("version"), 1, 1) || !whole_in(r->if_contains("revision"), 0, REVISION_CAP))
        return validator_kit::fail(check, KEY, "version must be 1 and revision a whole number");
    if (!whole_in(r->if_contains("oil"), 0, double(OIL_CAP)) ||
        !whole_in(r->if_contains("earned"), 0, double(OIL_CAP)))
        return validator_kit::fail(check, KEY, "oil and earned must be whole numbers up to the cap");
    const Dict *rows = r->if_contains("rows") ? r->at("rows").if_object() : nullptr;
    if (!rows)
        return validator_kit::fail(check, KEY, "rows must be a record");
    // Removing a basin from the table, or lowering its max_level, makes saves that hold the old
    // level fail here.
    for (const auto &kv : *rows) {
        const Basin *b = c.row(kv.key());
        if (!b)
            return validator_kit::fail(check, KEY, "rows names a basin the table does not have");
        if (!whole_in(&kv.value(), 0, double(b->max_level)))
            return validator_kit::fail(check, KEY, "a basin level is out of range");
    }
    const Value *aw = r->if_contains("awaken");
    if (!aw)
        return true;
    const Dict *a = aw->if_object();
    const Awakening &table = c.awakening;
    const int64_t steps = int64_t(table.steps.size());
    if (!a || !whole_in(a->if_contains("step"), 0, double(steps)) ||
        !whole_in(a->if_contains("level"), 0, double(table.max_level - 1)) ||
        !whole_in(a->if_contains("points"), 0, REVISION_CAP) ||
        !whole_in(a->if_contains("picks"), 0, REVISION_CAP))
        return validator_kit::fail(check, KEY, "awaken must hold step, level, points and picks in range");
    const int64_t step = json::whole(*a, "step");
    const int64_t points = json::whole(*a, "points");
    // The range check above makes this index valid. A finished awakening has no gauge and must
    // hold level 0 and points 0, as awaken_offer leaves them; on a live step the points stay below
    // the gauge, since a full one would have become a level.
    if (step == steps ? json::whole(*a, "level") != 0 || points != 0
                      : points >= table.steps[size_t(step)].gauge)
        return validator_kit::fail(check, KEY, "awaken holds more points than its gauge");
    return true;
}

// The stat step.

void apply(const Content &content, const Dict &state, HeroStats &stats) {
    const Dict *record = vf_record(state);
    if (!record)
        return;
    // Level 10 at 0.02 a level is a share of 0.2, which takes an attack of 500 to 600.
    // basins_retired is not consulted, so levels bought earlier keep counting after the basins are
    // sealed.
    auto share = [&](std::string_view id) {
        const Basin *b = content.row(id);
        return b ? double(level(state, id)) * b->per_level : 0.0;
    };
    if (const double atk = share("wick"); atk > 0.0)
        stats.attack = std::clamp(stats.attack * (1.0 + atk), 0.0, VF_STAT_MAX);
    if (const double hp = share("flame"); hp > 0.0)
        stats.health = std::clamp(stats.health * (1.0 + hp), 0.0, VF_STAT_MAX);
    if (const double gold = share("halo"); gold > 0.0)
        stats.inscription_gold += gold;
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply(doc(game), game.state(), stats);
}

} // namespace vigil_font

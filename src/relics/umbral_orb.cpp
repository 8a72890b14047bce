/*
 * Reads the orb's table, keeps its saved record and runs the timed level-up that raises it. Daily
 * mana goes into the record; once the used mana meets the current row's need, a level-up stores
 * the moment it will be ready, and `finish` raises the level when that moment has passed. Diamonds
 * or an advert move that moment closer and then call `finish` themselves. Operations work on a
 * copy from `view` and store it back whole, either through `_commit` or, for skips, under a
 * snapshot taken before the first edit. The hooks at the end pass the record to the hero's stats
 * and the hit calculation.
 */
#include "relics/umbral_orb.h"

#include "base/find_row.h"
#include "base/format.h"
#include "base/validator_kit.h"
#include "combat/enemy.h"
#include "game/content_db.h"
#include "game/feature_kit.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "growth/content_unlocks.h"
#include "relics/umbral_pieces.h"
#include "shop/ad_items.h"
#include "shop/ad_service.h"
#include "shop/offers.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace umbral_orb {

namespace {

constexpr std::string_view UO_ELEMENTS[] = {"fire", "water", "wind", "earth"};

bool uo_element(std::string_view id) {
    return std::find(std::begin(UO_ELEMENTS), std::end(UO_ELEMENTS), id) != std::end(UO_ELEMENTS);
}

// A list of finite numbers from `lo` to `hi`; a bad entry leaves `out` as it is and is reported.
bool uo_reals(const content_error::Fields &f, std::string_view key, std::vector<double> &out, double lo,
              double hi, bool required) {
    const List *list = f.list(key, required);
    if (!list)
        return false;
    std::vector<double> read;
    for (const Value &v : *list) {
        if (!validator_kit::number_in(&v, lo, hi)) {
            f.fail(key, fill("not a list of numbers from %s to %s",
                             {content_error::number_text(lo), content_error::number_text(hi)}));
            return false;
        }
        // Dereferencing is sound here because `number_in` has already accepted the value as a
        // finite number.
        read.push_back(*json::finite_of(&v));
    }
    out = std::move(read);
    return true;
}

// `[kind, value]` of a level row.
void uo_pair(const content_error::Fields &f, std::string_view key, int64_t &kind, double &value) {
    const List *pair = f.list(key, true);
    if (!pair)
        return;
    // The size is tested first, so the two index reads after it are not reached for a shorter
    // list.
    if (pair->size() != 2 || !validator_kit::whole_in(&(*pair)[0], 0, 100) ||
        !validator_kit::number_in(&(*pair)[1], 0, 1e6)) {
        f.fail(key, "not [kind, percent]");
        return;
    }
    kind = json::whole((*pair)[0]);
    value = *json::finite_of(&(*pair)[1]);
}

// Reads one row per orb level, then derives the bonuses each level has gathered so far. A row is
// added even when one of its fields fails, so positions in the table stay equal to level - 1 while
// the remaining errors are collected.
void uo_load_levels(const content_error::Fields &top, Content &c) {
    top.each_record("gacha", true, [&](size_t, const content_error::Fields &f) {
        LevelRow r;
        f.real("cost", r.cost, 0.0, 1e15, true);
        f.real("need", r.need, 0.0, 1e15, true);
        f.whole("wait_minutes", r.wait_minutes, 0, 1'000'000, true);
        f.whole("item_level", r.item_level, 1, 1'000'000, true);
        std::vector<double> prob;
        if (uo_reals(f, "prob", prob, 0.0, 1e6, true)) {
            double total = 0.0;
            for (double p : prob)
                total += p;
            // The weights need not add up to 100, just to something above 0. They are copied after
            // the count is checked, since the target holds a fixed six.
            if (prob.size() != size_t(GRADES) || total <= 0.0)
                f.fail("prob", "not six weights with a positive sum");
            else
                std::copy(prob.begin(), prob.end(), r.prob.begin());
        }
        uo_pair(f, "buff", r.buff_kind, r.buff_value);
        uo_pair(f, "option", r.option_kind, r.option_value);
        c.gacha.push_back(r);
    });
    if (top.row.contains("gacha") && c.gacha.empty())
        top.fail("gacha", "holds no level");
    // A bonus is the best value seen up to that level, not a sum. Buff rows of [1, 5], [2, 3] and
    // [1, 4] give level 3 a boss value of 5 and a normal value of 3, so a weaker later row takes
    // nothing away. Other kinds are passed over.
    LevelBonus best;
    for (const LevelRow &r : c.gacha) {
        if (r.buff_kind == 1)
            best.boss = std::max(best.boss, r.buff_value);
        if (r.buff_kind == 2)
            best.normal = std::max(best.normal, r.buff_value);
        if (r.option_kind == 3)
            best.attack = std::max(best.attack, r.option_value);
        if (r.option_kind == 4)
            best.recovery = std::max(best.recovery, r.option_value);
        c.bonus_at.push_back(best);
    }
}

void uo_load_mana(const content_error::Fields &top, Content &c) {
    top.each_record("mana", true, [&](size_t i, const content_error::Fields &f) {
        ManaStep s;
        f.whole("stage", s.stage, 0, 1'000'000'000, true);
        f.real("amount", s.amount, 0.0, 1e15, true);
        // Stages must rise strictly, because `mana_row` takes the last step reached and counts on
        // it being the highest.
        if (i > 0 && !c.mana.empty() && s.stage <= c.mana.back().stage)
            f.fail("stage", "not above the step before");
        c.mana.push_back(s);
    });
    if (top.row.contains("mana") && c.mana.empty())
        top.fail("mana", "holds no step");
}

void uo_load_open(const content_error::Fields &top, Content &c) {
    const std::optional<content_error::Fields> sub = top.record("open", true);
    if (!sub)
        return;
    const content_error::Fields &f = *sub;
    f.whole("filter", c.open.filter, 1, 1'000'000, true);
    f.whole("awaken", c.open.awaken, 1, 1'000'000, true);
    f.whole("resonance", c.open.resonance, 1, 1'000'000, true);
    f.whole("inherit", c.open.inherit, 1, 1'000'000);
    f.whole("owned_value", c.open.owned_value, 1, 1'000'000);
}

void uo_load_prices(const content_error::Fields &top, Content &c) {
    // The presence of this key chooses the pricing: started blocks whose price grows with the orb
    // level, or a flat rate per minute. `skip_price` later tells the two apart by whether the
    // block length is above 0.
    if (top.present("skip_block_minutes")) {
        top.whole("skip_block_minutes", c.skip_block_minutes, 1, 1'000'000, true);
        top.whole("skip_block_base", c.skip_block_base, 0, LIMIT, true);
        top.whole("skip_block_per_level", c.skip_block_per_level, 0, LIMIT, true);
    } else {
        top.whole("skip_diamonds_per_minute", c.skip_diamonds_per_minute, 0, LIMIT, true);
    }
    if (const std::optional<content_error::Fields> sub = top.record("ads", true)) {
        const content_error::Fields &f = *sub;
        f.whole("daily", c.ads_daily, 0, 1000, true);
        f.whole("cooldown_minutes", c.ads_cooldown_minutes, 0, 100'000, true);
        f.whole("minutes", c.ads_minutes, 1, 100'000, true);
    }
}

void uo_load_pieces(const content_error::Fields &top, Content &c) {
    top.each_record("types", true, [&](size_t, const content_error::Fields &f) {
        PieceType t;
        f.text("id", t.id, true, false);
        f.text("name", t.name, false, false);
        f.text("element", t.element, true, false);
        if (!t.element.empty() && !uo_element(t.element))
            f.fail("element", "not fire, water, wind or earth");
        // Has to run before the type is stored, or each type would find itself and be reported as
        // a duplicate.
        if (!t.id.empty() && c.type_def(t.id))
            f.fail("id", "another type has this id");
        c.types.push_back(std::move(t));
    });
    if (top.row.contains("types") && c.types.empty())
        top.fail("types", "holds no type");
    if (uo_reals(top, "item_levels", c.item_levels, 0.0, 1e9, true) && c.item_levels.empty())
        top.fail("item_levels", "holds no level");
    std::vector<double> roll;
    if (uo_reals(top, "main_roll", roll, -100.0, 1e6, true)) {
        // Equal ends are allowed and make the roll a fixed value. The limits are stored together,
        // so a refused pair leaves both as they were.
        if (roll.size() != 2 || roll[0] > roll[1])
            top.fail("main_roll", "not [low, high]");
        else {
            c.main_low = roll[0];
            c.main_high = roll[1];
        }
    }
    // Rows are counted apart from the array, which has a fixed size: a seventh row is not stored
    // but still makes the count wrong, just as a missing one does.
    size_t grades = 0;
    top.each_record("grades", true, [&](size_t i, const content_error::Fields &f) {
        Grade g;
        f.real("factor", g.factor, 0.0, 1e6, true);
        f.whole("options", g.options, 0, 16, true);
        if (i < c.grades.size())
            c.grades[i] = g;
        ++grades;
    });
    if (top.row.contains("grades") && grades != c.grades.size())
        top.fail("grades", "not six grades");
    if (const List *names = top.list("grade_names", true)) {
        if (names->size() != c.grade_names.size())
            top.fail("grade_names", "not six names");
        // Bounded by both lengths, so a list of the wrong size, already reported above, reads and
        // writes nothing out of range.
        for (size_t i = 0; i < names->size() && i < c.grade_names.size(); ++i) {
            if (!(*names)[i].is_string() || (*names)[i].get_string().empty())
                top.fail("grade_names", "not six names");
            else
                c.grade_names[i] = std::string((*names)[i].get_string());
        }
    }
    if (const List *elements = top.list("option_elements", true)) {
        for (const Value &e : *elements) {
            // "all" is accepted here in addition to the four elements, whereas a piece type must
            // name one of the four.
            if (!e.is_string() || (!uo_element(e.get_string()) && e.get_string() != "all")) {
                top.fail("option_elements", "names no element");
                // One bad entry discards the whole list, so the emptiness test below adds its own
                // error to this one.
                c.option_elements.clear();
                break;
            }
            c.option_elements.emplace_back(e.get_string());
        }
        if (c.option_elements.empty())
            top.fail("option_elements", "holds no element");
    }
    // Both lists are read before they are compared, so errors in each are reported. The lengths
    // are compared just when both were readable, since a weight belongs to the value at the same
    // position.
    const bool values = uo_reals(top, "option_values", c.option_values, 0.0, 1e6, true);
    const bool probs = uo_reals(top, "option_probs", c.option_probs, 0.0, 1e6, true);
    if (values && (c.option_values.empty() || c.option_values.size() > size_t(GRADES)))
        top.fail("option_values", "not one to six values");
    if (values && probs && c.option_probs.size() != c.option_values.size())
        top.fail("option_probs", "not one weight per value");
}

void uo_load_growth(const content_error::Fields &top, Content &c) {
    top.each_record("awaken", true, [&](size_t i, const content_error::Fields &f) {
        AwakenStep s;
        f.whole("level", s.level, 1, 1000, true);
        f.whole("cost", s.cost, 0, LIMIT, true);
        f.real("damage_add", s.damage_add, 0.0, 1e6, true);
        // Keeps position and level in step: index 0 must be level 1, index 1 level 2, with no gaps
        // or repeats.
        if (s.level != int64_t(i) + 1)
            f.fail("level", "steps must count up from 1");
        c.awaken.push_back(s);
    });
    top.whole("awaken_reset_diamonds", c.awaken_reset_diamonds, 0, LIMIT, true);
    top.whole("fragments_per_talisman_step", c.fragments_per_talisman_step, 0, 1'000'000);
    top.each_record("resonance", true, [&](size_t, const content_error::Fields &f) {
        Node n;
        f.whole("total", n.total, 0, 1'000'000'000, true);
        f.real("atk", n.atk, 0.0, 1e6, true);
        f.real("hp", n.hp, 0.0, 1e6, true);
        f.real("all", n.all, 0.0, 1e6, true);
        c.resonance.push_back(n);
    });
    top.each_record("owned_value", false, [&](size_t, const content_error::Fields &f) {
        OwnedRow r;
        f.real("buff", r.buff, 0.0, 1e6, true);
        f.real("value", r.value, 0.0, 1e6, true);
        c.owned_value.push_back(r);
    });
}

// Null both for a missing entry and for one that is not a record, so callers treat the two alike.
// The pointer looks into the live state and should not be used after the entry is replaced.
const Dict *uo_record(const Dict &state) {
    const Value *v = state.if_contains(KEY);
    return v ? v->if_object() : nullptr;
}

int64_t uo_whole(const Dict &d, std::string_view key, int64_t def, int64_t lo, int64_t hi) {
    return std::clamp<int64_t>(json::whole(d, key, def), lo, hi);
}

// A missing, non-finite or negative number reads as 0.
double uo_real(const Dict &d, std::string_view key) {
    const std::optional<double> v = json::finite_of(d, key);
    return v ? std::max(0.0, *v) : 0.0;
}

int64_t uo_diamonds(const Dict &state) {
    return std::max<int64_t>(0, json::whole(json::rec(state, "wallets"), "diamond"));
}

// Edits the live wallet without a snapshot or a balance check; the caller does both first, as
// `skip` does. The floor at 0 is no substitute for that check, since it would let a short wallet
// pay less.
void uo_take_diamonds(GameState &game, int64_t price) {
    Dict &wallets = game.state().rec_mut("wallets");
    wallets["diamond"] = std::max<int64_t>(0, json::whole(wallets, "diamond") - price);
}

// The order of the tests matters. The last row counts as the maximum whatever wait or used mana is
// stored, and a running wait hides that the need is met, so a second level-up cannot start during
// it. An empty table gives Max as well, because level 1 is already at or past 0 levels.
LevelState uo_level_state(const Dict &record, const Content &c) {
    const int64_t at = uo_whole(record, "level", 1, 1, std::max<int64_t>(1, c.levels()));
    if (at >= c.levels())
        return LevelState::Max;
    if (json::whole(record, "ready_at") > 0)
        return LevelState::Waiting;
    if (uo_real(record, "used") >= c.row(at).need)
        return LevelState::CanLevel;
    return LevelState::Idle;
}

// Seconds until the level-up is due: a mark of 1000 read at 940 leaves 60. The result is 0 both
// without a wait and for one that is due but not yet finished, so it cannot tell these apart.
int64_t uo_wait_left(const Dict &record, int64_t at) {
    const int64_t ready = json::whole(record, "ready_at");
    return ready > 0 ? std::max<int64_t>(0, ready - at) : 0;
}

int64_t uo_ads_left(const Dict &record, const Content &c, int64_t day) {
    const Dict &ads = json::rec(record, "ads");
    // The stored count belongs to its stored day. With 3 adverts a day and 2 used, 1 is left on
    // that day and 3 on another, without the record having to be reset at midnight.
    const int64_t used = json::whole(ads, "day", -1) == day ? uo_whole(ads, "used", 0, 0, LIMIT) : 0;
    return std::max<int64_t>(0, c.ads_daily - used);
}

int64_t uo_ad_cooldown(const Dict &record, const Content &c, int64_t at) {
    const int64_t last = uo_whole(json::rec(record, "ads"), "last", 0, 0, LIMIT * 1000);
    // With a cooldown of 10 minutes, an advert at 5000 read at 5300 leaves 5000 + 600 - 5300 = 300
    // seconds.
    return std::max<int64_t>(0, last + c.ads_cooldown_minutes * 60 - at);
}

// Saves the whole game at once after a skip's edits; a failed save puts back what `previous` held.
Dict uo_save_skip(GameState &game, Dict previous, int64_t price) {
    if (!game.save_now(std::move(previous)))
        return game.result(false, SAVE_FAILED);
    // Reported after the save has succeeded, so a skip that was undone is not counted as spending.
    // An advert passes a price of 0 and reports nothing.
    if (price > 0)
        game.analytics().spend("diamond", price, "umbral_skip");
    return game.result(true, "");
}

} // namespace

// The table.

const LevelRow &Content::row(int64_t level) const {
    // Static because the function returns a reference, which must stay valid when there is no row
    // to refer to.
    static const LevelRow none;
    if (gacha.empty())
        return none;
    // Levels count from 1 and are clamped to the table: with 10 rows, level 12 reads index 9 and
    // level 0 reads index 0.
    return gacha[size_t(std::clamp<int64_t>(level, 1, levels()) - 1)];
}

LevelBonus Content::bonus(int64_t level) const {
    if (bonus_at.empty())
        return {};
    return bonus_at[size_t(std::clamp<int64_t>(level, 1, int64_t(bonus_at.size())) - 1)];
}

const PieceType *Content::type_def(std::string_view id) const {
    return find_row::where(types, &PieceType::id, id);
}

std::shared_ptr<const void> load(FileSystem &files, std::vector<std::string> &errors) {
    return content_error::load_into<Content>(files, PATH, errors,
                                             [&](const content_error::Fields &top, Content &content) {
                                                 uo_load_levels(top, content);
                                                 uo_load_mana(top, content);
                                                 uo_load_open(top, content);
                                                 uo_load_prices(top, content);
                                                 uo_load_pieces(top, content);
                                                 uo_load_growth(top, content);
                                             });
}

int64_t now(const GameState &game) {
    return server_time::second(game);
}

int64_t today(const GameState &game) {
    const int64_t at = now(game);
    // Rounds down on both sides of zero: second -1 is day -1, as is -86400, and -86401 is day -2.
    // Plain division would put -1 into day 0.
    return at >= 0 ? at / 86400 : -((-at + 86399) / 86400);
}

// The record.

Dict empty() {
    // The day fields start at -1, which matches no day from the epoch on, so the first claim and
    // the first adverts are open at once. A `ready_at` of 0 means that no level-up is running.
    return Dict{{"version", 1},
                {"revision", 0},
                {"mana", 0.0},
                {"used", 0.0},
                {"level", 1},
                {"ready_at", 0},
                {"mana_day", -1},
                {"slots", Dict{}},
                {"pending", List{}},
                {"filter", Dict{}},
                {"fragments", 0},
                {"resonance", List{}},
                {"ads", Dict{{"day", -1}, {"used", 0}, {"last", 0}}},
                {"rng_state", ""}};
}

Dict view(const Dict &state) {
    // Returns a copy, so edits to it have no effect until the record is stored again. A first
    // operation on a state without the record thus begins from the defaults and creates it on
    // storing.
    const Dict *record = uo_record(state);
    return record ? *record : empty();
}

bool unlocked(const GameState &game) {
    return content_unlocks::open(game, KEY);
}

int64_t level(const Dict &state, const Content &content) {
    const Dict *record = uo_record(state);
    return record ? uo_whole(*record, "level", 1, 1, std::max<int64_t>(1, content.levels())) : 1;
}

// Daily mana.

int64_t mana_row(const GameState &game) {
    const int64_t best = json::whole(game.state(), "highest_stage");
    // Stays -1 while the best stage is below the first step; callers must test for that before
    // indexing. With steps at 10, 50 and 100, a best stage of 60 gives index 1.
    int64_t found = -1;
    const std::vector<ManaStep> &steps = doc(game).mana;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].stage <= best)
            found = int64_t(i);
    return found;
}

double daily_mana(const GameState &game) {
    const int64_t at = mana_row(game);
    return at < 0 ? 0.0 : doc(game).mana[size_t(at)].amount;
}

bool mana_ready(const GameState &game) {
    if (!unlocked(game) || mana_row(game) < 0)
        return false;
    return json::whole(view(game.state()), "mana_day", -1) != today(game);
}

Dict claim_mana(GameState &game) {
    const Content &c = doc(game);
    const int64_t step = mana_row(game);
    // Also answers while the orb is still locked. The first step's stage is named, with 0 standing
    // in when the table is empty, so that `front` is not called on an empty list.
    if (!unlocked(game) || step < 0)
        return game.result(
            false, fill("Reach Stage %d first.", {c.mana.empty() ? int64_t(0) : c.mana.front().stage}));
    Dict record = view(game.state());
    const int64_t day = today(game);
    if (json::whole(record, "mana_day", -1) == day)
        return game.result(false, "Daily limit reached.");
    // The amount is fixed by the stage reached at the moment of claiming; passing a higher step
    // later that day changes nothing until the next claim.
    const double amount = c.mana[size_t(step)].amount;
    // Holds the sum at the largest finite number, because `valid` refuses a record whose mana is
    // infinite.
    record["mana"] = std::min(uo_real(record, "mana") + amount, std::numeric_limits<double>::max());
    record["mana_day"] = day;
    return _commit(game, std::move(record), Dict{{"amount", amount}});
}

// The level machine.

std::string_view name(LevelState state) {
    switch (state) {
    case LevelState::Max:
        return "max";
    case LevelState::Waiting:
        return "waiting";
    case LevelState::CanLevel:
        return "can_level";
    case LevelState::Idle:
        break;
    }
    return "idle";
}

double cost(const GameState &game) {
    const Content &c = doc(game);
    return c.row(level(game.state(), c)).cost;
}

int64_t affordable(const GameState &game) {
    const double held = uo_real(view(game.state()), "mana");
    // Costs below 1 count as 1, which also prevents a division by zero. Holding 250 at a cost of
    // 100 gives 2; a quotient too large for the integer type is saturated.
    return json::saturate_int64(std::floor(held / std::max(1.0, cost(game))));
}

LevelState level_state(const Dict &state, const Content &content) {
    return uo_level_state(view(state), content);
}

LevelState level_state(const GameState &game) {
    return level_state(game.state(), doc(game));
}

int64_t wait_left(const GameState &game) {
    return uo_wait_left(view(game.state()), now(game));
}

Dict level_up(GameState &game) {
    const Content &c = doc(game);
    Dict record = view(game.state());
    // Passing this test implies at least two rows and a level below the last, so the clamp that
    // follows has a valid range.
    if (uo_level_state(record, c) != LevelState::CanLevel)
        return game.result(false, "Use more Umbral Mana first.");
    const int64_t at = uo_whole(record, "level", 1, 1, c.levels());
    // Just starts the wait; the level itself is raised by `finish`. A wait of 30 minutes stores
    // now + 1800, and the used mana is left as it stands.
    record["ready_at"] = now(game) + c.row(at).wait_minutes * 60;
    return _commit(game, std::move(record));
}

bool finish(GameState &game) {
    // Works on the live state and does not save, so a caller that needs the new level stored must
    // save afterwards, as both skips do. It answers false and changes nothing without a record,
    // without a wait or before the wait is due.
    const Dict *stored = uo_record(game.state());
    if (!stored)
        return false;
    const int64_t ready = json::whole(*stored, "ready_at");
    if (ready <= 0 || now(game) < ready)
        return false;
    const Content &c = doc(game);
    Dict record = *stored;
    // Never past the table's last row.
    record["level"] = std::min(std::max<int64_t>(1, c.levels()), uo_whole(record, "level", 1, 1, LIMIT) + 1);
    // Ends the wait; left in place, the passed mark would raise the level again at the next call.
    record["ready_at"] = 0;
    record["revision"] = std::min(LIMIT, uo_whole(record, "revision", 0, 0, LIMIT) + 1);
    game.state()[KEY] = std::move(record);
    game.recalculate();
    return true;
}

// Skips.

int64_t skip_price(const Content &content, int64_t seconds_left, int64_t orb_level) {
    const int64_t left = std::max<int64_t>(0, seconds_left);
    if (content.skip_block_minutes > 0) {
        const int64_t block = 60 * content.skip_block_minutes;
        // Each started block is paid in full. With blocks of 30 minutes, a base of 10 and 2 per
        // level, 1801 seconds at orb level 5 make 2 blocks and cost 2 * (10 + 10) = 40. No time
        // left costs 0.
        const int64_t blocks = (left + block - 1) / block;
        return blocks *
               (content.skip_block_base + content.skip_block_per_level * std::max<int64_t>(1, orb_level));
    }
    // Started minutes count in full: 61 seconds are charged as 2 minutes.
    return (left + 59) / 60 * content.skip_diamonds_per_minute;
}

int64_t skip_cost(const GameState &game) {
    const Content &c = doc(game);
    return skip_price(c, wait_left(game), level(game.state(), c));
}

Dict skip(GameState &game) {
    const Content &c = doc(game);
    if (level_state(game.state(), c) != LevelState::Waiting)
        return game.result(false, "No level-up is running.");
    // A wait that has run out stays in the Waiting state until `finish` runs, so the price can be
    // 0 here and the call still completes the level.
    const int64_t price = skip_cost(game);
    if (uo_diamonds(game.state()) < price)
        return game.result(false, "Not enough Diamonds.");
    // Must come before the Diamonds are taken, so that a failed save returns them along with the
    // old wait.
    Dict previous = game.path_transaction_snapshot();
    uo_take_diamonds(game, price);
    Dict record = view(game.state());
    record["ready_at"] = now(game);
    // Stored before `finish` is called, because that function reads the live state and not this
    // local copy.
    game.state()[KEY] = std::move(record);
    finish(game);
    return uo_save_skip(game, std::move(previous), price);
}

int64_t ads_left(const GameState &game) {
    return uo_ads_left(view(game.state()), doc(game), today(game));
}

int64_t ad_cooldown(const GameState &game) {
    return uo_ad_cooldown(view(game.state()), doc(game), now(game));
}

Dict ad_skip(GameState &game) {
    const Content &c = doc(game);
    if (level_state(game.state(), c) != LevelState::Waiting || ads_left(game) <= 0 || ad_cooldown(game) > 0)
        return game.result(false, "No ad available.");
    Dict previous = game.path_transaction_snapshot();
    Dict record = view(game.state());
    const int64_t day = today(game);
    Dict ads = json::rec(record, "ads");
    // A new day restarts the count but keeps `last`, so a cooldown begun before midnight still
    // runs on after it.
    if (json::whole(ads, "day", -1) != day) {
        ads["day"] = day;
        ads["used"] = 0;
    }
    ads["used"] = std::min(LIMIT, uo_whole(ads, "used", 0, 0, LIMIT) + 1);
    ads["last"] = now(game);
    record["ads"] = std::move(ads);
    // Still a running wait: `finish` completes it when the cut reached now.
    record["ready_at"] = std::max<int64_t>(1, json::whole(record, "ready_at") - c.ads_minutes * 60);
    game.state()[KEY] = std::move(record);
    ad_items::count_watch(game);
    // With 50 minutes left and an advert worth 30, 20 remain and this call does nothing; with 20
    // left the mark lies in the past and the level rises here. The floor of 1 on the mark matters
    // because 0 would read as no wait at all.
    finish(game);
    return uo_save_skip(game, std::move(previous), 0);
}

void watch_ad_skip(ad_service::Host &host, std::function<void(const Dict &)> done) {
    if (!host.game())
        return;
    GameState &game = *host.game();
    const Content &c = doc(game);
    // The same conditions as in `ad_skip`, tested beforehand so that no advert is shown when it
    // could not be credited.
    const bool refused =
        level_state(game.state(), c) != LevelState::Waiting || ads_left(game) <= 0 || ad_cooldown(game) > 0;
    if (refused || !ad_service::can_show(host)) {
        const Dict r = game.result(false, "No ad available.");
        if (done)
            done(r);
        return;
    }
    // The callback may run after the host has gone, so it captures a handle and looks the host up
    // again instead of keeping a reference to it or to the game. If host or game is missing by
    // then, it ends without calling `done`.
    ad_service::show_at(host, ADVERT_PLACEMENT, [handle = host.advert_handle(), done = std::move(done)] {
        ad_service::Host *h = ad_service::host_of(handle);
        if (!h || !h->game())
            return;
        // Tests the conditions again on the game as it is after the advert, so a wait that ended
        // meanwhile is refused.
        const Dict r = ad_skip(*h->game());
        if (done)
            done(r);
    });
}

// The commit step.

Dict _commit(GameState &game, Dict record, const Dict &extra) {
    // The snapshot is taken here, so this form suits callers that have not yet touched the live
    // state. One that has already edited it must take its own snapshot first and use
    // `_commit_from`, or a failed save would keep those edits.
    Dict snapshot = game.path_transaction_snapshot();
    return _commit_from(game, std::move(snapshot), std::move(record), extra);
}

Dict _commit_from(GameState &game, Dict snapshot, Dict record, const Dict &extra) {
    record["revision"] = std::min(LIMIT, uo_whole(record, "revision", 0, 0, LIMIT) + 1);
    game.state()[KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(snapshot)))
        return game.result(false, SAVE_FAILED);
    // Runs after the save has succeeded, so the stats are not rebuilt from a record that was put
    // back.
    game.recalculate();
    return game.result(true, "", extra);
}

// The validator.

bool valid(const Dict &state, SaveCheck &check) {
    const Content &c = doc(check.data);
    return feature_kit::valid_record(state, KEY, c.loaded, check, [&](const Dict &r) {
        using validator_kit::is_list;
        using validator_kit::is_record;
        // The container kinds are settled first, because the slot loop below takes `slots` as an
        // object without testing it again.
        if (!is_record(r.if_contains("slots")) || !is_record(r.if_contains("filter")) ||
            !is_record(r.if_contains("ads")) || !is_list(r.if_contains("pending")) ||
            !is_list(r.if_contains("resonance")))
            return validator_kit::fail(check, KEY,
                                       "slots, filter and ads must be records, pending and resonance lists");
        // The whole part of the level names a row of the table.
        const Value *at = r.if_contains("level");
        // Fractions are tolerated as long as their whole part names a row: with 10 levels, 10.5
        // passes as level 10, while 11 is within the first bound but fails the second.
        if (!validator_kit::number_in(at, 1.0, double(c.levels()) + 1.0) ||
            std::floor(*json::finite_of(at)) > double(c.levels()))
            return validator_kit::fail(check, KEY, "level out of range");
        const double huge = std::numeric_limits<double>::max();
        if (!validator_kit::number_in(r.if_contains("mana"), 0.0, huge) ||
            !validator_kit::number_in(r.if_contains("used"), 0.0, huge))
            return validator_kit::fail(check, KEY, "mana and used must be at least 0");
        if (!validator_kit::whole_in(r.if_contains("fragments"), 0.0, double(LIMIT)))
            return validator_kit::fail(check, KEY, "fragments out of range");
        for (const auto &kv : r.at("slots").get_object()) {
            const Dict *piece = kv.value().if_object();
            // The slot's key is a type id, and the piece inside must carry the same id, so a piece
            // filed under another type is refused.
            if (!piece || !c.type_def(kv.key()) || json::text(*piece, "type") != kv.key())
                return validator_kit::fail(check, KEY, "a slot holds no piece of its type");
        }
        return true;
    });
}

// The hooks.

double target_factor(const HeroStats &stats, const Enemy &enemy) {
    // One of the two bonuses applies, not both; a terminal enemy counts as a boss even without the
    // boss mark. The stats hold fractions, so 0.25 gives a factor of 1.25.
    return 1.0 + (enemy.boss || enemy.terminal ? stats.orb_boss_damage : stats.orb_normal_damage);
}

void apply_to_hero(GameState &game, HeroStats &stats) {
    apply_to_stats(stats, doc(game), game.state());
}

double hit_factor(const GameState & /*game*/, const HeroStats &hero, const Enemy &target,
                  std::string_view /*element*/, std::string_view /*skill_id*/) {
    return target_factor(hero, target);
}

int64_t grant_talisman_fragments(GameState &game, int64_t steps) {
    const Content &c = doc(game);
    const int64_t amount = std::clamp<int64_t>(steps, 0, LIMIT) * c.fragments_per_talisman_step;
    // Zero or negative steps, or a rate of 0, end here before a record is created.
    if (amount <= 0)
        return 0;
    Dict record = view(game.state());
    const int64_t held = uo_whole(record, "fragments", 0, 0, LIMIT);
    // Takes no more than the room below the cap and returns what was really added, which can be
    // less than steps times rate, or 0 when full.
    const int64_t added = std::min(amount, LIMIT - held);
    record["fragments"] = held + added;
    // Changes the live state without saving or raising the revision; both are left to the caller.
    game.state()[KEY] = std::move(record);
    return added;
}

} // namespace umbral_orb

debug_grants::Done umbral_orb::debug_orb_pieces(GameState &game) {
    return debug_grants::transaction(game, [&] {
        const umbral_orb::Content &content = umbral_orb::doc(game);
        if (content.levels() == 0)
            return std::string();
        Dict record = umbral_orb::view(game.state());
        // A fresh stream from the system's entropy: the game's own generator and saved streams stay
        // untouched.
        uint64_t seed = 0;
        randombytes_buf(&seed, sizeof seed);
        Rng rng(seed);
        // Pieces are rolled as if the orb had at least this level; the record's own level is not
        // changed.
        const int64_t level = std::max<int64_t>(json::whole(record, "level"), DEBUG_LEVEL_LEAST);
        List &pending = json::list_mut(record, "pending");
        for (int i = 0; i < DEBUG_PIECES; ++i)
            pending.emplace_back(umbral_orb::to_json(umbral_orb::roll(content, rng, level)));
        game.state()[umbral_orb::KEY] = std::move(record);
        return std::string();
    });
}
